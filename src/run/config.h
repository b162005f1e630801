// The four lines of VORMAK.CFG, and the reader that takes them from the file.
#ifndef ORVALMERE_RUN_CONFIG_H_
#define ORVALMERE_RUN_CONFIG_H_

#include <string>

#include "failure/failure.h"

class InputFile;

// Each line exactly as read. line3 goes before "USERS.DAT", and line4
// before ".BBS". Lines 1 and 2 are read but not used.
struct Config {
  std::string line1;
  std::string line2;
  std::string line3;
  std::string line4;
  // The file began with a UTF-16 byte-order mark, or its lines held zero
  // bytes. A Windows editor saves "Unicode" so, and it names no file right.
  bool savedAsUtf16 = false;
};

// What lines 3 and 4 name: the user file and the bulletin.
inline std::string userFilePath(const Config& config) {
  return config.line3 + "USERS.DAT";
}
inline std::string bulletinPath(const Config& config) {
  return config.line4 + ".BBS";
}

// Reads VORMAK.CFG from the current directory through `input`, or stops
// the run. The caller holds `input`, so it knows which file was read.
Config readConfig(InputFile& input);

// The failure as the operator is told of it. When a configuration saved as
// UTF-16 made the lines that name the files, the words say so and say what
// to do. So they do when a user file was no name or not there, and line 3
// lacks the backslash that would make it a directory. The report line
// stays as it is.
RunFailure explainedByConfig(const RunFailure& failure, const Config& config);

#endif  // ORVALMERE_RUN_CONFIG_H_
