// A file of records read by byte position: the user file.
#ifndef ORVALMERE_FILES_RECORD_INPUT_H_
#define ORVALMERE_FILES_RECORD_INPUT_H_

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/walk.h"
#include "failure/failure.h"
#include "files/plain_file.h"
#include "platform/disk.h"

// The longest file MS-DOS can have. Its lengths are signed 32-bit numbers.
constexpr std::uint64_t kLongestDosFile = 2147483647;

// Read-only records by byte position. The length is fixed at opening until
// the file is looked at again. Bytes the file no longer has read as zeros,
// and the next look says the file changed. Each read goes straight to the
// caller's buffer, because the caller reads in blocks.
class RecordInput : public OpenInput {
 public:
  RecordInput(Disk& disk, const LinkRule& rule) : OpenInput(disk, rule) {}

  // Refuses a file longer than MS-DOS allows. No board has one, and reading
  // it through could take years. A run as root (rule's user 0) also refuses
  // a file that someone who may write its directory may not read
  // (checkWritersMayRead).
  Refusal open(const std::string& dosPath);
  std::uint64_t length() const { return length_; }
  // Copies `size` bytes from `offset`, within length(). `out` should be
  // page-aligned, as the kernel copies into a misaligned buffer several
  // times slower.
  Refusal readAt(std::uint64_t offset, void* out, std::size_t size);
  // Looks at the open file again, on its handle. `changed` is set when its
  // length, its time of last write or its time of last change differs from
  // the last look or the opening, or when a read since then met its end.
  // length() is then the length now. A write within one tick of a file
  // system's clock leaves both times as they were, and may go unseen.
  Refusal lookAgain(bool* changed);

 private:
  std::uint64_t length_ = 0;
  std::int64_t modified_ = 0;
  // Unlike `modified_`, which utimensat can set back, no call on the file
  // sets it back.
  std::int64_t changed_ = 0;
  // Any of the threads that read at once may set it.
  std::atomic<bool> metEnd_{false};
};

#endif  // ORVALMERE_FILES_RECORD_INPUT_H_
