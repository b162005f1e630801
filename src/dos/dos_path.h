// MS-DOS paths: their name rules and their parts. Both '\' and '/'
// separate parts. Names match without regard to ASCII case.
#ifndef ORVALMERE_DOS_DOS_PATH_H_
#define ORVALMERE_DOS_DOS_PATH_H_

#include <string>
#include <string_view>
#include <vector>

// True when the path keeps the MS-DOS name rules. It holds no control
// character, wildcard or forbidden character. A colon comes only after a
// leading drive letter. No part but "." and ".." starts with a dot, and no
// part has a second dot. A name of nine or more characters without a dot
// gets one after its eighth.
bool isValidDosFileName(std::string_view path);

// Why the path breaks those rules, for the operator, or "" when it keeps
// them: "CALLERSTATES has 12 characters; a name has at most 8, and its
// extension at most 3".
std::string dosNameFault(std::string_view path);

// A name without its padding. MS-DOS holds a name in a field of 8 + 3
// padded with blanks. Blanks at the end of the name or of the extension are
// padding, so "STATES .BBS" is "STATES.BBS". Other blanks are part of the
// name. A name of blanks alone, ".", and ".." stay as written.
std::string withoutPadding(std::string_view name);

// The same for each part of a path. Separators and the drive stay.
std::string dosPathWithoutPadding(std::string_view path);

// The name MS-DOS gives a new file or directory, in upper case.
std::string newDosName(std::string_view name);

// Splits `path` at any of `separators`. Empty parts are dropped.
std::vector<std::string_view> splitAtAny(std::string_view path,
                                         std::string_view separators);

// True when two names differ at most in ASCII case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// A DOS path taken apart: the drive letter in upper case (0 for none),
// whether it starts at a root, and its parts. On MS-DOS ".." at the root of
// a drive is that root. So each ".." above the root is dropped, and a drive
// path never leaves its drive.
struct DosPathParts {
  char drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
};
DosPathParts splitDosPath(std::string_view path);

#endif  // ORVALMERE_DOS_DOS_PATH_H_
