#include <cerrno>
#include <cstdio>

#include "dos/dos_path.h"
#include "dos/files.h"
#include "dos/refusal.h"
#include "platform/disk.h"
#include "platform/process.h"

namespace {

constexpr int kMaxLinks = 40;
constexpr int kMaxNameTries = 100;

std::string directoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string inDirectory(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A name nobody else is using: the target's name hidden, with the process
// and a changing number.
std::string temporaryName(const std::string& target, int attempt) {
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%lx%02x.tmp", processId(),
                clockNanoseconds(), attempt);
  return inDirectory(directoryOf(target), "." + nameOf(target) + suffix);
}

// Makes the new name durable; the file is in place already, so a refusal
// here changes nothing the caller can act on.
void syncDirectory(Disk& disk, const std::string& target) {
  std::string dir = directoryOf(target);
  int fd = disk.open(dir.empty() ? "." : dir, OpenFor::kDirectory, 0);
  if (fd < 0) return;
  disk.sync(fd);
  disk.close(fd);
}

}  // namespace

Refusal ReplacementFile::create(const std::string& dosPath) {
  abandon();
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk_, dosPath, &hostPath)) {
    return refusal;
  }
  if (Refusal refusal = findTarget(hostPath)) return refusal;
  return createTemporary();
}

// Follows links to the file that is to be replaced, and refuses what may
// not be replaced: anything but a regular file (a directory, a device, a
// FIFO), or a file that is read-only.
Refusal ReplacementFile::findTarget(const std::string& hostPath) {
  std::string path = hostPath;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    FileStatus status;
    int err = disk_.linkStatus(path, &status);
    if (err == -ENOENT) {
      target_ = path;
      keepMode_ = false;
      return std::nullopt;
    }
    if (err != 0) return refusalFor(-err);
    if (status.isLink) {
      std::string link;
      if (int linkErr = disk_.readLink(path, &link))
        return refusalFor(-linkErr);
      path = (!link.empty() && link[0] == '/')
                 ? link
                 : inDirectory(directoryOf(path), link);
      continue;
    }
    if (!status.isRegular) return FailureCode::kPathFileAccessError;
    if ((status.mode & 0222) == 0) return FailureCode::kPathFileAccessError;
    if (int accessErr = disk_.canWrite(path)) return refusalFor(-accessErr);
    target_ = path;
    keepMode_ = true;
    mode_ = status.mode;
    uid_ = status.uid;
    gid_ = status.gid;
    return std::nullopt;
  }
  return refusalFor(ELOOP);
}

Refusal ReplacementFile::createTemporary() {
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    std::string name = temporaryName(target_, attempt);
    InterruptsHeld held;
    int fd = disk_.open(name, OpenFor::kNewFile, 0666);
    if (fd == -EEXIST) continue;
    if (fd == -ENOENT) return FailureCode::kPathNotFound;
    if (fd < 0) return refusalFor(-fd);
    fd_ = fd;
    temporary_ = name;
    setInterruptRemovePath(temporary_.c_str());
    break;
  }
  if (fd_ < 0) return FailureCode::kPathFileAccessError;
  if (keepMode_) {
    // Owner first: changing it clears set-id bits that the mode then puts
    // back. A user who may not give the file away keeps it as their own.
    int err = disk_.changeOwner(fd_, uid_, gid_);
    if (err != 0 && err != -EPERM) return refusalFor(-err);
    if (int modeErr = disk_.changeMode(fd_, mode_)) return refusalFor(-modeErr);
  }
  return std::nullopt;
}

Refusal ReplacementFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return FailureCode::kPathFileAccessError;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    long n = disk_.write(fd_, bytes + done, size - done);
    if (n < 0) return refusalFor(static_cast<int>(-n));
    if (n == 0) return FailureCode::kDiskFull;
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

Refusal ReplacementFile::commit() {
  if (fd_ < 0) return FailureCode::kPathFileAccessError;
  if (int err = disk_.sync(fd_); err != 0 && err != -EINVAL) {
    return refusalFor(-err);
  }
  int err = disk_.close(fd_);
  fd_ = -1;
  if (err != 0) return refusalFor(-err);
  if (int renameErr = disk_.rename(temporary_, target_)) {
    return refusalFor(-renameErr);
  }
  setInterruptRemovePath(nullptr);
  temporary_.clear();
  syncDirectory(disk_, target_);
  return std::nullopt;
}

void ReplacementFile::abandon() {
  if (fd_ >= 0) disk_.close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    InterruptsHeld held;
    disk_.remove(temporary_);
    setInterruptRemovePath(nullptr);
    temporary_.clear();
  }
}
