#include "tally/user_file.h"

#include <algorithm>

#include "dos/record_input.h"
#include "failure/sites.h"
#include "platform/process.h"

UserFile::UserFile(Disk& disk, const RunUser& user)
    : input_(std::make_unique<RecordInput>(disk, LinkRule{user.uid})) {}

UserFile::~UserFile() = default;

void UserFile::open(const std::string& dosPath) {
  raiseIfRefused(input_->open(dosPath), sites::kUserFileOpen);
  records_ = input_->length() / kRecordSize;
  if (!block_) block_.reset(new Block);
  blockFirst_ = 0;
  blockCount_ = 0;
}

FileIdentity UserFile::identity() const { return input_->identity(); }

void UserFile::fill(std::uint64_t first) {
  const std::uint64_t count =
      std::min<std::uint64_t>(kBlockRecords, records_ - first);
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

void UserFile::close() {
  input_->close();
  block_.reset();
  blockCount_ = 0;
}
