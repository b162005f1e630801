/*
 * Takes over a file only once it has passed the checks, then reads it against the length and times
 * noted at opening. A read that meets the end early leaves a mark, which lookAgain collects.
 */
#include "files/record_input.h"

#include <cstring>

#include "dos/refusal.h"
#include "files/plain_file.h"

Refusal RecordInput::open(const std::string& dosPath) {
  // Kept local until the checks pass, so a refusal leaves the members as they were.
  PlainFile plain;
  if (Refusal refusal = openPlainFile(disk_, dosPath, rule_, &plain)) {
    return refusal;
  }
  if (Refusal refusal = checkWritersMayRead(disk_, plain, rule_.user)) {
    return refusal;
  }
  if (plain.status.size > kLongestDosFile) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {plain.path, "longer than MS-DOS allows (2,147,483,647 bytes)"});
  }
  length_ = plain.status.size;
  modified_ = plain.status.modified;
  changed_ = plain.status.changed;
  keep(std::move(plain));
  metEnd_.store(false, std::memory_order_relaxed);
  // The pass reads front to back, so the host may read further ahead.
  disk_.adviseSequential(file_.fd());
  return std::nullopt;
}

Refusal RecordInput::readAt(std::uint64_t offset, void* out, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t have = 0;
  // The host may give fewer bytes than asked. With 100 left of 256, one call gives 100, the next
  // 0, and the last 156 are zeroed.
  while (have < size) {
    long n = disk_.readAt(file_.fd(), bytes + have, size - have, offset + have);
    if (n < 0) return refusalAt(path_, static_cast<int>(n));
    if (n == 0) {  // the file has shrunk since it was opened
      metEnd_.store(true, std::memory_order_relaxed);
      break;
    }
    have += static_cast<std::size_t>(n);
  }
  std::memset(bytes + have, 0, size - have);
  return std::nullopt;
}

Refusal RecordInput::lookAgain(bool* changed) {
  FileStatus now;
  // An error here leaves the mark and the earlier values for the next look.
  if (int err = disk_.status(file_.fd(), &now)) return refusalAt(path_, err);
  *changed = metEnd_.exchange(false) || now.size != length_ ||
             now.modified != modified_ || now.changed != changed_;
  // The next look compares with these, so one change is reported once.
  length_ = now.size;
  modified_ = now.modified;
  changed_ = now.changed;
  return std::nullopt;
}
