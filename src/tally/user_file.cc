#include "failure/sites.h"
#include "platform/files.h"
#include "run/config.h"
#include "tally/tally.h"

namespace {
constexpr char kUserFileName[] = "USERS.DAT";
}

UserFile::UserFile(Disk& disk) : input_(std::make_unique<RecordInput>(disk)) {}

UserFile::~UserFile() = default;

void UserFile::open(const Config& config) {
  raiseIfRefused(input_->open(config.line3 + kUserFileName),
                 sites::kUserFileOpen);
  records_ = input_->length() / kRecordSize;
}

void UserFile::read(std::uint64_t n, UserRecord& record) {
  const std::uint64_t offset = (n - 1) * kRecordSize;
  raiseIfRefused(input_->readAt(offset, record.bytes.data(), kRecordSize),
                 sites::kUserFileRead);
}

void UserFile::close() { input_->close(); }
