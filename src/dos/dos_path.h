// MS-DOS paths: the name rules they keep, and their parts. Both '\' and
// '/' separate parts; names match without regard to ASCII case.
#ifndef ORVALMERE_DOS_DOS_PATH_H_
#define ORVALMERE_DOS_DOS_PATH_H_

#include <string>
#include <string_view>
#include <vector>

// True when the path keeps the MS-DOS file-name rules: no control
// character, wildcard or forbidden character, a colon only after a leading
// drive letter, no part that starts with a dot but "." and "..", and no
// part with a second dot (a name of nine or more characters without a dot
// gets one after its eighth).
bool isValidDosFileName(std::string_view path);

// A name as MS-DOS holds it, in a field of 8 + 3 padded with blanks: blanks
// at the end of the name or of the extension are padding ("STATES .BBS" is
// "STATES.BBS"); blanks anywhere else are part of it. A name of blanks
// alone, and "." and "..", stay as written.
std::string withoutPadding(std::string_view name);

// The same for every part of a path; separators and the drive stay.
std::string dosPathWithoutPadding(std::string_view path);

// The name MS-DOS gives a file or directory it makes: in upper case.
std::string newDosName(std::string_view name);

// The parts of `path` between any of `separators`; empty parts are dropped.
std::vector<std::string_view> splitAtAny(std::string_view path,
                                         std::string_view separators);

// Whether two names are the same but for ASCII case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);

// A DOS path taken apart: its drive letter in upper case (0 for none),
// whether it starts at a root, and its parts. On MS-DOS ".." at the root of
// a drive is that root, so each ".." that would climb above it is dropped
// and a drive path never leaves its drive.
struct DosPathParts {
  char drive = 0;
  bool absolute = false;
  std::vector<std::string> parts;
};
DosPathParts splitDosPath(std::string_view path);

#endif  // ORVALMERE_DOS_DOS_PATH_H_
