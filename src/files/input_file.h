// A text file read byte by byte through a buffer: the configuration.
#ifndef ORVALMERE_FILES_INPUT_FILE_H_
#define ORVALMERE_FILES_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/walk.h"
#include "failure/failure.h"
#include "platform/disk.h"

// A file the run reads, which a replacement may never take the place of.
// `what` names it in words, such as "the user file".
struct InputIdentity {
  FileIdentity identity;
  std::string what;
};

class InputFile {
 public:
  InputFile(Disk& disk, const LinkRule& rule) : disk_(disk), rule_(rule) {}

  Refusal open(const std::string& dosPath);
  // The next byte, or false at the end of the file or on a refusal.
  bool next(std::uint8_t* byte, Refusal* refusal);
  // The file is only read, so an error on close loses nothing.
  void close() { file_.close(); }
  // The file opened last, and its host path.
  FileIdentity identity() const { return identity_; }
  const std::string& path() const { return path_; }

 private:
  Disk& disk_;
  LinkRule rule_;
  FileHandle file_;
  std::string path_;  // the host path, for a refusal's words
  FileIdentity identity_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
};

#endif  // ORVALMERE_FILES_INPUT_FILE_H_
