// The three ways the program uses a file, each over a DOS path: a text file
// read byte by byte, a file of records read by position, and a file that is
// replaced whole or not at all. Each hands refusals up as failure kinds.
#ifndef ORVALMERE_DOS_FILES_H_
#define ORVALMERE_DOS_FILES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "failure/failure.h"

class Disk;

// Sequential byte reader, buffered.
class InputFile {
 public:
  explicit InputFile(Disk& disk) : disk_(disk) {}
  ~InputFile() { close(); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // `otherwise` is the kind of a refusal that the error table does not list.
  Refusal open(const std::string& dosPath, FailureCode otherwise);
  // The next byte, or false at the end of the file or on a refusal.
  bool next(std::uint8_t* byte, Refusal* refusal);
  void close();

 private:
  Disk& disk_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  bool atEnd_ = false;
};

// Read-only records by byte position. The length is fixed at opening; bytes
// the file no longer has read as zeros. Reads smaller than a page are served
// from a block read ahead; larger ones go straight to the caller's buffer.
class RecordInput {
 public:
  // Large enough that a system call is rare, small enough to stay in cache.
  static constexpr std::size_t kBlockSize = 128 * 1024;
  static constexpr std::size_t kPageSize = 4096;

  explicit RecordInput(Disk& disk) : disk_(disk) {}
  ~RecordInput() { close(); }
  RecordInput(const RecordInput&) = delete;
  RecordInput& operator=(const RecordInput&) = delete;

  Refusal open(const std::string& dosPath);
  std::uint64_t length() const { return length_; }
  // Copies `size` bytes from `offset`, which lie within length(). `out` is
  // best page-aligned for large reads: the kernel copies into a misaligned
  // buffer several times slower.
  Refusal readAt(std::uint64_t offset, void* out, std::size_t size);
  void close();

 private:
  Refusal readInto(std::uint64_t offset, std::uint8_t* out, std::size_t size);
  Refusal fill(std::uint64_t offset);

  struct alignas(kPageSize) Block {
    std::uint8_t bytes[kBlockSize];
  };

  Disk& disk_;
  int fd_ = -1;
  std::uint64_t length_ = 0;
  std::unique_ptr<Block> block_;  // made by the first small read
  std::uint64_t blockStart_ = 0;
  std::size_t blockLength_ = 0;
};

// A file written whole: the bytes go to a new file beside the target, which
// replaces the target only at commit. Unless committed, the new file is
// removed again (also when the run is interrupted) and the target stays.
class ReplacementFile {
 public:
  explicit ReplacementFile(Disk& disk) : disk_(disk) {}
  ~ReplacementFile() { abandon(); }
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  Refusal create(const std::string& dosPath);
  Refusal write(const void* data, std::size_t size);
  // Syncs the new file and puts it in the target's place.
  Refusal commit();
  // Removes the new file, if any; the target is left as it was.
  void abandon();

  const std::string& targetPath() const { return target_; }

 private:
  Refusal findTarget(const std::string& hostPath);
  Refusal createTemporary();

  Disk& disk_;
  int fd_ = -1;
  std::string target_;
  std::string temporary_;
  bool keepMode_ = false;  // and owner: the target exists
  unsigned mode_ = 0;
  unsigned uid_ = 0;
  unsigned gid_ = 0;
};

#endif  // ORVALMERE_DOS_FILES_H_
