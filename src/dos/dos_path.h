// MS-DOS paths on a POSIX host. Both '\' and '/' separate parts; drive X is
// the directory or link ./dosdevices/x: (either case); names match without
// regard to ASCII case, an exact match first.
#ifndef ORVALMERE_DOS_DOS_PATH_H_
#define ORVALMERE_DOS_DOS_PATH_H_

#include <string>
#include <string_view>

#include "failure/failure.h"

class Disk;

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

// Turns a DOS path into the host path it names, its padding dropped first.
// A directory part that does not exist gives "Path not found"; the last
// part need not exist (a new file takes the name in upper case).
Refusal resolveDosPath(Disk& disk, std::string_view dosPath,
                       std::string* hostPath);

#endif  // ORVALMERE_DOS_DOS_PATH_H_
