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

// A refusal of the run's own, saying why.
Refused refused(const std::string& path, const char* reason) {
  return Refused(FailureCode::kPathFileAccessError, {path, reason});
}

// The parts of a host path, last first, to be taken from the back.
std::vector<std::string> partsToWalk(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t slash = path.rfind('/', end - 1);
    std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    end = slash;
  }
  return parts;
}

// The directory above a walked path, which has no links in it, so that
// dropping its last part is exact.
std::string parentOf(const std::string& walked) {
  if (walked == "/") return walked;
  const std::string name = nameOf(walked);
  if (walked.empty() || name == "..") return inDirectory(walked, "..");
  return directoryOf(walked);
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

// The rule the kernel applies to files in sticky directories that others
// may write, where the sticky bit is all that keeps the board's files
// theirs: a file there of neither the run's user nor the directory's owner
// is not taken over, as keeping its owner would hand that user the new
// bulletin to change at will.
Refusal refuseOthersFileInSharedDirectory(Disk& disk, const std::string& path,
                                          unsigned owner) {
  constexpr unsigned kSticky = 01000;
  constexpr unsigned kWritableByOthers = 0022;
  if (owner == effectiveUserId()) return std::nullopt;
  const std::string dir = directoryOf(path);
  FileStatus directory;
  if (int err = disk.pathStatus(dir.empty() ? "." : dir, &directory)) {
    return refusalAt(dir.empty() ? "." : dir, -err);
  }
  const bool shared = (directory.mode & kSticky) != 0 &&
                      (directory.mode & kWritableByOthers) != 0;
  if (shared && owner != directory.uid) {
    return refused(path,
                   "another user's file, in a sticky directory that others "
                   "may write");
  }
  return std::nullopt;
}

}  // namespace

Refusal ReplacementFile::create(const std::string& dosPath,
                                const std::vector<FileIdentity>& inputs) {
  abandon();
  std::string hostPath;
  if (Refusal refusal = resolveDosPath(disk_, dosPath, &hostPath)) {
    return refusal;
  }
  if (Refusal refusal = findTarget(hostPath, inputs)) return refusal;
  return createTemporary();
}

// Walks the path a part at a time and follows its links itself, so that the
// file replaced is the one a link leads to, and only through links that the
// rule below allows. The path found has no link left in it.
Refusal ReplacementFile::findTarget(const std::string& hostPath,
                                    const std::vector<FileIdentity>& inputs) {
  std::string walked = (!hostPath.empty() && hostPath[0] == '/') ? "/" : "";
  std::vector<std::string> parts = partsToWalk(hostPath);
  int links = 0;
  while (!parts.empty()) {
    const std::string part = parts.back();
    parts.pop_back();
    if (part == "." || part == "..") {
      if (part == "..") walked = parentOf(walked);
      continue;
    }
    const std::string path = inDirectory(walked, part);
    FileStatus status;
    const int err = disk_.linkStatus(path, &status);
    if (err == -ENOENT) {
      if (!parts.empty()) {
        return refusalAt(FailureCode::kPathNotFound, path, ENOENT);
      }
      target_ = path;
      keepMode_ = false;
      return std::nullopt;
    }
    if (err != 0) return refusalAt(path, -err);
    if (status.isLink) {
      if (++links > kMaxLinks) return refusalAt(path, ELOOP);
      if (Refusal refusal = followLink(path, status.uid, &walked, &parts)) {
        return refusal;
      }
    } else if (!parts.empty()) {
      if (!status.isDirectory) {
        return refusalAt(FailureCode::kPathNotFound, path, ENOTDIR);
      }
      walked = path;
    } else {
      return takeTarget(path, status, inputs);
    }
  }
  return refusalAt(FailureCode::kPathFileAccessError,
                   walked.empty() ? "." : walked, EISDIR);
}

// The rule the kernel applies to links in sticky directories, here for every
// directory: a link is followed only when it belongs to the user the run
// runs as, or to the owner of the directory that holds it. Another user's
// link in a directory open to others could otherwise lead the run to
// replace, or create, a file of their choosing.
Refusal ReplacementFile::followLink(const std::string& path, unsigned owner,
                                    std::string* walked,
                                    std::vector<std::string>* parts) {
  if (owner != effectiveUserId()) {
    FileStatus directory;
    const std::string dir = walked->empty() ? "." : *walked;
    if (int err = disk_.pathStatus(dir, &directory)) {
      return refusalAt(dir, -err);
    }
    if (owner != directory.uid) {
      return refused(path,
                     "a link of another user's, in a directory not theirs");
    }
  }
  std::string link;
  if (int err = disk_.readLink(path, &link)) return refusalAt(path, -err);
  if (!link.empty() && link[0] == '/') *walked = "/";
  // A trailing slash names a directory: a "." after the last part says so.
  if (!link.empty() && link.back() == '/') parts->push_back(".");
  std::vector<std::string> linkParts = partsToWalk(link);
  parts->insert(parts->end(), linkParts.begin(), linkParts.end());
  return std::nullopt;
}

// Refuses what may not be replaced: anything but a regular file (a
// directory, a device, a FIFO), a file the run reads (the configuration
// or the user file, reached through a link), a read-only file, or another
// user's file in a shared sticky directory.
Refusal ReplacementFile::takeTarget(const std::string& path,
                                    const FileStatus& status,
                                    const std::vector<FileIdentity>& inputs) {
  if (status.isDirectory) {
    return refusalAt(FailureCode::kPathFileAccessError, path, EISDIR);
  }
  if (!status.isRegular) return refused(path, "not a plain file");
  for (const FileIdentity& input : inputs) {
    if (status.identity == input) {
      return refused(path,
                     "the configuration or the user file, which the run "
                     "reads");
    }
  }
  if ((status.mode & 0222) == 0) return refused(path, "read-only");
  if (Refusal refusal =
          refuseOthersFileInSharedDirectory(disk_, path, status.uid)) {
    return refusal;
  }
  if (int err = disk_.canWrite(path)) return refusalAt(path, -err);
  target_ = path;
  keepMode_ = true;
  mode_ = status.mode;
  uid_ = status.uid;
  gid_ = status.gid;
  return std::nullopt;
}

// Made readable and writable by the run alone, so nobody else can open it
// and keep it open; given its owner and final mode only once it exists.
Refusal ReplacementFile::createTemporary() {
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    std::string name = temporaryName(target_, attempt);
    InterruptsHeld held;
    int fd = disk_.open(name, OpenFor::kNewFile, 0600);
    if (fd == -EEXIST) continue;
    // The new file's directory is the one to look at: its hidden name
    // would tell the operator nothing.
    const std::string dir =
        directoryOf(target_).empty() ? "." : directoryOf(target_);
    if (fd == -ENOENT) {
      return refusalAt(FailureCode::kPathNotFound, dir, ENOENT);
    }
    if (fd < 0) return refusalAt(dir, -fd);
    fd_ = fd;
    temporary_ = name;
    setInterruptRemovePath(temporary_.c_str());
    break;
  }
  if (fd_ < 0) {
    return refusalAt(FailureCode::kPathFileAccessError, target_, EEXIST);
  }
  if (!keepMode_) {
    const unsigned mode = 0666 & ~fileCreationMask();
    if (int err = disk_.changeMode(fd_, mode)) return refusalAt(target_, -err);
    return std::nullopt;
  }
  // Owner first: changing it clears set-id bits that the mode then puts
  // back. A user who may not give the file away keeps it as their own.
  int err = disk_.changeOwner(fd_, uid_, gid_);
  if (err != 0 && err != -EPERM) return refusalAt(target_, -err);
  if (int modeErr = disk_.changeMode(fd_, mode_)) {
    return refusalAt(target_, -modeErr);
  }
  return std::nullopt;
}

Refusal ReplacementFile::write(const void* data, std::size_t size) {
  if (fd_ < 0) return FailureCode::kPathFileAccessError;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    long n = disk_.write(fd_, bytes + done, size - done);
    if (n < 0) return refusalAt(target_, static_cast<int>(-n));
    if (n == 0) return refusalAt(FailureCode::kDiskFull, target_, ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

Refusal ReplacementFile::commit() {
  if (fd_ < 0) return FailureCode::kPathFileAccessError;
  if (int err = disk_.sync(fd_); err != 0 && err != -EINVAL) {
    return refusalAt(target_, -err);
  }
  int err = disk_.close(fd_);
  fd_ = -1;
  if (err != 0) return refusalAt(target_, -err);
  if (int renameErr = disk_.rename(temporary_, target_)) {
    return refusalAt(target_, -renameErr);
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
