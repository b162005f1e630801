// A text file read byte by byte through a buffer: the configuration.
#ifndef ORVALMERE_FILES_INPUT_FILE_H_
#define ORVALMERE_FILES_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/walk.h"
#include "failure/failure.h"
#include "files/plain_file.h"
#include "platform/disk.h"

// A file the run reads, which a replacement may never take the place of.
// `what` names it in words, such as "the user file".
struct InputIdentity {
  FileIdentity identity;
  std::string what;
};

class InputFile : public OpenInput {
 public:
  InputFile(Disk& disk, const LinkRule& rule) : OpenInput(disk, rule) {}

  Refusal open(const std::string& dosPath);
  // The next byte, or false at the end of the file or on a refusal.
  bool next(std::uint8_t* byte, Refusal* refusal);

 private:
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
};

#endif  // ORVALMERE_FILES_INPUT_FILE_H_
