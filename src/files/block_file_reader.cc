#include "files/block_file_reader.h"

#include <cerrno>

#include "dos/refusal.h"
#include "files/plain_file.h"

namespace {

// Standard input's descriptor.
constexpr int kStandardInput = 0;

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// Whole seconds, rounded down also before 1970.
long long seconds(std::int64_t nanoseconds) {
  std::int64_t whole = nanoseconds / kNanosecondsPerSecond;
  if (nanoseconds % kNanosecondsPerSecond < 0) --whole;
  return whole;
}

}  // namespace

Refusal BlockFileReader::refuse(Refused refused) {
  refusal_ = std::move(refused);
  return refusal_;
}

Refusal BlockFileReader::open(const std::string& path) {
  path_ = path;
  const int held = disk_.openFollowing(path, OpenFor::kHandle);
  if (held < 0) return refuse(refusalAt(path, held));
  if (Refusal refusal = openHeld(FileHandle(disk_, held), path)) {
    return refuse(*refusal);
  }
  return checkOpened();
}

// Opens the file that `held` stands for, once it is known to be a plain
// file. With /proc the handle's own file is opened. Without it the path is
// opened again, and the file must be the one looked at.
Refusal BlockFileReader::openHeld(const FileHandle& held,
                                  const std::string& path) {
  FileStatus looked;
  if (int err = disk_.status(held.fd(), &looked)) return refusalAt(path, err);
  if (looked.isDirectory) return refusalAt(path, -EISDIR);
  if (!looked.isRegular) {
    return Refused(FailureCode::kPathFileAccessError,
                   {path, "not a plain file"});
  }
  int fd = disk_.reopenForReading(held.fd());
  if (fd == -ENOENT) fd = disk_.openFollowing(path, OpenFor::kReading);
  if (fd < 0) return refusalAt(path, fd);
  FileStatus opened;
  return keepOpenedPlainFile(disk_, fd, looked, path, &file_, &opened);
}

// A copy of the descriptor, so closing it leaves standard input open.
Refusal BlockFileReader::openStandardInput() {
  path_ = "standard input";
  const int fd = disk_.duplicate(kStandardInput);
  if (fd < 0) return refuse(refusalAt(path_, fd));
  file_ = FileHandle(disk_, fd);
  return checkOpened();
}

Refusal BlockFileReader::checkOpened() {
  FileStatus status;
  if (int err = disk_.status(file_.fd(), &status)) {
    return refuse(refusalAt(path_, err));
  }
  if (status.isDirectory) return refuse(refusalAt(path_, -EISDIR));
  regular_ = status.isRegular;
  if (regular_) {
    const long here = disk_.seek(file_.fd(), 0, true);
    if (here < 0) return refuse(refusalAt(path_, static_cast<int>(here)));
    start_ = here;
    modified_ = seconds(status.modified);
    const auto size = static_cast<long long>(status.size);
    if (mostBytes_ >= 0 && size - here > mostBytes_) {
      return refuse(
          Refused(FailureCode::kPathFileAccessError, {path_, tooLong_}));
    }
  }
  buffer_.resize(kBlockSize);
  return std::nullopt;
}

bool BlockFileReader::next(std::string_view* block) {
  const long got = disk_.read(file_.fd(), buffer_.data(), buffer_.size());
  if (got < 0) {
    refuse(refusalAt(path_, static_cast<int>(got)));
    return false;
  }
  given_ += got;
  // This also covers a regular file that grows while it is read.
  if (mostBytes_ >= 0 && given_ > mostBytes_) {
    refuse(Refused(FailureCode::kPathFileAccessError, {path_, tooLong_}));
    return false;
  }
  *block = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
  return true;
}

bool BlockFileReader::modificationTime(long long* seconds) const {
  if (!regular_) return false;
  *seconds = modified_;
  return true;
}

bool BlockFileReader::rewind() {
  if (!regular_) return false;
  const long at = disk_.seek(file_.fd(), start_, false);
  if (at < 0) {
    refuse(refusalAt(path_, static_cast<int>(at)));
    return false;
  }
  given_ = 0;
  return true;
}
