// The board's user file USERS.DAT: its 256-byte records, the telephone field of
// each and that field's first three bytes.
#ifndef ORVALMERE_TALLY_USER_FILE_H_
#define ORVALMERE_TALLY_USER_FILE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "failure/failure.h"

class Disk;
struct FileIdentity;
class RecordInput;
struct RunUser;

constexpr std::size_t kRecordSize = 256;
constexpr std::size_t kTelephoneOffset = 78;
constexpr std::size_t kTelephoneLength = 13;

// One record of USERS.DAT; only the telephone field is read. It is left unset
// when made (`UserRecord record{}` is all zeros), so the blocks that a read
// fills are not cleared first.
struct UserRecord {
  std::array<std::uint8_t, kRecordSize> bytes;
};

// The telephone field's 13 bytes, unchanged. Inline, since its caller runs once
// per record.
inline std::string_view telephoneOf(const UserRecord& record) {
  return {reinterpret_cast<const char*>(record.bytes.data()) + kTelephoneOffset,
          kTelephoneLength};
}

// The first three bytes of the telephone field, unchanged.
using AreaCode = std::array<char, 3>;

inline AreaCode areaCodeOf(const UserRecord& record) {
  const std::string_view telephone = telephoneOf(record);
  return {telephone[0], telephone[1], telephone[2]};
}

// The user file, as whole 256-byte records counted at opening. Records appended
// later are not counted. Records lost when the file shrinks read as zero bytes,
// and the check after the pass finds the file changed. Records are read a block
// at a time into the file's own buffer and handed out from there, so a record
// costs no copy.
class UserFile {
 public:
  // One block of records (32 KiB). Only a small file is read this way; a large
  // one is counted in its own blocks (parallel_count.h). For a small file,
  // faulting in pages costs more than a few extra system calls.
  static constexpr std::size_t kBlockRecords = 128;

  // Read as `user`. Only links owned by `user` or root are followed.
  UserFile(Disk& disk, const RunUser& user);
  ~UserFile();

  // Opens the user file at a DOS path for reading, or stops the run.
  void open(const std::string& dosPath);
  // Which file was opened, and its host path.
  FileIdentity identity() const;
  const std::string& path() const;
  float recordCount() const { return static_cast<float>(records_); }
  // The same as a whole number. A file larger than the DOS limit may hold more
  // records than a float counts exactly.
  std::uint64_t wholeRecordCount() const { return records_; }
  // Record n, for 1 <= n <= wholeRecordCount(). The reference is valid until
  // the next read or close. Inline, since it runs once per record.
  const UserRecord& read(std::uint64_t n) {
    if (n - 1 - blockFirst_ >= blockCount_) fill(n - 1);
    return block_->records[n - 1 - blockFirst_];
  }
  // Copies `count` records, from 0-based index `first`, into `out`. Returns a
  // refusal instead of raising it. Several threads may read at once, each into
  // its own buffer.
  Refusal readRecords(std::uint64_t first, std::size_t count, UserRecord* out);
  // After a pass: whether the file changed while it was counted, in length,
  // time of last write or time of last change, or because a read met its end.
  // If it did, the next pass reads it at its new length, but never past the
  // records it had when opened.
  bool lookAgain();
  // Stops the run because the file kept changing over `passes` passes.
  [[noreturn]] void raiseStillChanging(int passes) const;
  // A line for the operator when the file, as last checked, is not whole
  // records. Bytes after the last record are not counted.
  std::optional<FailureDetail> partialRecord() const;
  void close();

 private:
  // Reads the block that starts at the record of 0-based index `first`.
  void fill(std::uint64_t first);

  // Page-aligned, since the kernel copies into it fastest.
  struct alignas(4096) Block {
    std::array<UserRecord, kBlockRecords> records;
  };

  std::unique_ptr<RecordInput> input_;
  std::unique_ptr<Block> block_;
  std::uint64_t records_ = 0;
  std::uint64_t openingRecords_ = 0;
  std::uint64_t blockFirst_ = 0;  // 0-based index of block_->records[0]
  std::uint64_t blockCount_ = 0;  // records held, 0 before the first read
};

#endif  // ORVALMERE_TALLY_USER_FILE_H_
