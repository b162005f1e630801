// A file of records read by byte position: the user file.
#ifndef ORVALMERE_DOS_RECORD_INPUT_H_
#define ORVALMERE_DOS_RECORD_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/walk.h"
#include "failure/failure.h"
#include "platform/disk.h"

// The longest file MS-DOS can have: its lengths are signed 32-bit numbers.
constexpr std::uint64_t kLongestDosFile = 2147483647;

// Read-only records by byte position. The length is fixed at opening; bytes
// the file no longer has read as zeros. Each read goes straight to the
// caller's buffer: the caller reads in blocks.
class RecordInput {
 public:
  RecordInput(Disk& disk, const LinkRule& rule) : disk_(disk), rule_(rule) {}

  // Refuses a file longer than MS-DOS allows: no board has one, and reading
  // it through could take years.
  Refusal open(const std::string& dosPath);
  std::uint64_t length() const { return length_; }
  // Copies `size` bytes from `offset`, which lie within length(). `out` is
  // best page-aligned: the kernel copies into a misaligned buffer several
  // times slower.
  Refusal readAt(std::uint64_t offset, void* out, std::size_t size);
  // Only read from: an error on close loses nothing.
  void close() { file_.close(); }
  // The file opened last.
  FileIdentity identity() const { return identity_; }

 private:
  Disk& disk_;
  LinkRule rule_;
  FileHandle file_;
  std::string path_;
  FileIdentity identity_;
  std::uint64_t length_ = 0;
};

#endif  // ORVALMERE_DOS_RECORD_INPUT_H_
