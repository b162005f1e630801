// bbsview's input: a file named on the command line (a host path, not a DOS
// one) or standard input, read in blocks through the disk.
#ifndef ORVALMERE_FILES_BLOCK_FILE_READER_H_
#define ORVALMERE_FILES_BLOCK_FILE_READER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "failure/failure.h"
#include "platform/disk.h"

class BlockFileReader {
 public:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit BlockFileReader(Disk& disk) : disk_(disk) {}
  // Refuses a file of more than `mostBytes` bytes with the reason `tooLong`.
  // A regular file is refused when opened; anything else (a pipe, standard
  // input) as soon as it has given more.
  BlockFileReader(Disk& disk, long long mostBytes, std::string tooLong)
      : disk_(disk), mostBytes_(mostBytes), tooLong_(std::move(tooLong)) {}

  // Opens the plain file at a host path. Links are followed, as any viewer
  // follows them. The file is first held by a handle and looked at, so a
  // FIFO, a device or a directory is refused without being opened: opening
  // one may block or act on it. Refusals name the path as given.
  Refusal open(const std::string& path);
  // Reads standard input instead, from its current position. Refusals name
  // it "standard input".
  Refusal openStandardInput();
  // The next block, empty at the end of the file; false on a read error,
  // with refusal() saying why. The block is valid until the next call.
  bool next(std::string_view* block);
  // Only a regular file can start again from its first byte.
  bool canRewind() const { return regular_; }
  // Starts again from the first byte; false when it cannot, with refusal()
  // saying why when the file is a regular one.
  bool rewind();
  // Why the last call failed.
  const Refusal& refusal() const { return refusal_; }
  // When a regular file was last modified, in seconds since 1970. False for
  // anything else, such as a pipe.
  bool modificationTime(long long* seconds) const;

 private:
  Refusal refuse(Refused refused);
  Refusal openHeld(const FileHandle& held, const std::string& path);
  Refusal checkOpened();

  Disk& disk_;
  FileHandle file_;
  std::string path_;  // as given, for the refusals' words
  bool regular_ = false;
  long long start_ = 0;  // where rewind() goes back to
  long long modified_ = 0;
  long long mostBytes_ = -1;  // none
  long long given_ = 0;       // bytes given since the start
  std::string tooLong_;
  std::vector<char> buffer_;
  Refusal refusal_;
};

#endif  // ORVALMERE_FILES_BLOCK_FILE_READER_H_
