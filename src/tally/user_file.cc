/*
 * Reads records a block at a time through a RecordInput and raises its refusals as run failures,
 * except in the bulk read, which hands them back. Opening fixes the most records that a pass may
 * count. The check between passes sets the count anew and empties the buffer if the file changed.
 * Opening must come before reading, since it makes the buffer.
 */
#include "tally/user_file.h"

#include <algorithm>

#include "failure/sites.h"
#include "files/record_input.h"
#include "platform/process.h"

UserFile::UserFile(Disk& disk, const RunUser& user)
    : input_(std::make_unique<RecordInput>(disk, LinkRule{user.uid})) {}

// Defined here, where RecordInput is complete, because unique_ptr must see the whole type to
// delete it.
UserFile::~UserFile() = default;

void UserFile::open(const std::string& dosPath) {
  raiseIfRefused(input_->open(dosPath), sites::kUserFileOpen);
  records_ = input_->length() / kRecordSize;
  openingRecords_ = records_;
  // Plain new leaves the records unset, where make_unique would zero them all first. A second open
  // keeps the buffer.
  if (!block_) block_.reset(new Block);
  blockFirst_ = 0;
  blockCount_ = 0;
}

FileIdentity UserFile::identity() const { return input_->identity(); }

const std::string& UserFile::path() const { return input_->path(); }

void UserFile::fill(std::uint64_t first) {
  // The last block may be short: with 259 records and `first` 256, this reads 3.
  const std::uint64_t count =
      std::min<std::uint64_t>(kBlockRecords, records_ - first);
  // Emptied before the read, so that a refusal cannot leave half-overwritten records counted as
  // held.
  blockCount_ = 0;
  raiseIfRefused(readRecords(first, count, block_->records.data()),
                 sites::kUserFileRead);
  blockFirst_ = first;
  blockCount_ = count;
}

Refusal UserFile::readRecords(std::uint64_t first, std::size_t count,
                              UserRecord* out) {
  return input_->readAt(first * kRecordSize, out, count * kRecordSize);
}

bool UserFile::lookAgain() {
  bool changed = false;
  raiseIfRefused(input_->lookAgain(&changed), sites::kUserFileRead);
  if (!changed) return false;
  // Capped by the opening count, not the last one, so a file that shrank and grew back regains its
  // records. Opened with 261, it gives 10 at 2,560 bytes and 261 at 311 records.
  records_ = std::min(openingRecords_, input_->length() / kRecordSize);
  blockFirst_ = 0;
  blockCount_ = 0;
  return true;
}

void UserFile::raiseStillChanging(int passes) const {
  raiseFailure(FailureCode::kPathFileAccessError, sites::kUserFileRead,
               {input_->path(),
                "changed while it was counted, in each of " +
                    std::to_string(passes) + " passes: " +
                    groupedNumber(openingRecords_) + " records at opening, " +
                    groupedNumber(input_->length() / kRecordSize) + " now"});
}

std::optional<FailureDetail> UserFile::partialRecord() const {
  const std::uint64_t length = input_->length();
  const std::uint64_t rest = length % kRecordSize;
  if (rest == 0) return std::nullopt;
  return FailureDetail{input_->path(),
                       groupedNumber(length) +
                           " bytes is not a whole number of 256-byte records; "
                           "the last " +
                           groupedNumber(rest) + " bytes are not counted"};
}

void UserFile::close() {
  input_->close();
  block_.reset();
  blockCount_ = 0;
}
