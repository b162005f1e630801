#include "files/temporaries.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process.h"

namespace {

constexpr std::string_view kSuffix = ".tmp";
constexpr const char kDecimal[] = "0123456789";
constexpr const char kHex[] = "0123456789abcdef";

// A temporary is young for this long after its last write. A run locks
// its temporary just after making it, so a younger unlocked one may be a
// live run's that is not locked yet.
constexpr std::int64_t kYoung = std::int64_t{60} * 1000000000;

// True when `text` is `least` to `most` characters, all of `digits`.
bool isDigits(std::string_view text, const char* digits, std::size_t least,
              std::size_t most) {
  return text.size() >= least && text.size() <= most &&
         text.find_first_not_of(digits) == std::string_view::npos;
}

// The host path of `name` in the directory, for the operator.
std::string pathIn(const std::string& directoryPath, const std::string& name) {
  if (directoryPath.empty() || directoryPath == ".") return name;
  if (directoryPath.back() == '/') return directoryPath + name;
  return directoryPath + "/" + name;
}

// What a temporary that an earlier run left looks like. A link, a
// directory, a FIFO or a device of that name is no run's, and neither is
// another user's file. A file with a second name is someone's data too.
bool looksLeft(const FileStatus& status, unsigned uid, std::int64_t now) {
  return status.isRegular && status.uid == uid && status.links == 1 &&
         now - status.modified > kYoung;
}

// One look through the directory. Each name is dealt with as it is read,
// so a directory of any size takes the same memory.
class Sweep {
 public:
  Sweep(Disk& disk, const TemporaryPlace& place, unsigned uid, std::int64_t now,
        std::vector<FailureDetail>* notes)
      : disk_(disk), place_(place), uid_(uid), now_(now), notes_(notes) {}

  void visit(std::string_view name) {
    if (isTemporaryName(place_.target, name)) consider(std::string(name));
  }

 private:
  void consider(const std::string& name);
  void removeLocked(const std::string& name);
  void note(const std::string& name, const std::string& reason) {
    notes_->push_back({pathIn(place_.directoryPath, name), reason});
  }

  Disk& disk_;
  const TemporaryPlace& place_;
  unsigned uid_;
  std::int64_t now_;
  std::vector<FailureDetail>* notes_;
};

// The name is held by a handle and looked at before anything opens it, as
// opening a FIFO or a device may act on it. The file is then opened through
// that handle and looked at again, since another run may have removed it
// meanwhile.
void Sweep::consider(const std::string& name) {
  const int handleFd =
      disk_.openAt(place_.directory, name, OpenFor::kHandle, 0);
  if (handleFd < 0) return;
  FileHandle handle(disk_, handleFd);
  FileStatus seen;
  if (disk_.status(handleFd, &seen) != 0 || !looksLeft(seen, uid_, now_)) {
    return;
  }
  const int fd = disk_.reopenForReading(handleFd);
  if (fd < 0) return;
  FileHandle file(disk_, fd);
  FileStatus opened;
  if (disk_.status(fd, &opened) != 0 || !(opened.identity == seen.identity) ||
      !looksLeft(opened, uid_, now_)) {
    return;
  }
  const int err = disk_.lock(fd);
  if (err == -EWOULDBLOCK) return;  // a live run's
  if (err != 0) {
    note(name, std::string("kept: its lock cannot be tried, so it may be a "
                           "live run's (") +
                   std::strerror(-err) + ")");
    return;
  }
  removeLocked(name);
}

// The name goes while the file's lock is held, so no other run takes it
// for its own meanwhile. Removing a name in this directory is no more than
// whoever may change the name can do.
void Sweep::removeLocked(const std::string& name) {
  const int err = disk_.removeAt(place_.directory, name);
  if (err == -ENOENT) return;  // another run removed it first
  if (err != 0) {
    note(name, std::string("left by an earlier run, and not removed (") +
                   std::strerror(-err) + ")");
    return;
  }
  note(name, "left by an earlier run, removed");
}

}  // namespace

std::string temporaryName(const std::string& target, int attempt) {
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld.%lx%02x.tmp", processId(),
                clockNanoseconds(), attempt);
  return "." + target + suffix;
}

// The process ID in decimal, with no leading zero, then the nanoseconds in
// hex (up to 8 digits for less than a second) and two hex digits of the
// attempt.
bool isTemporaryName(const std::string& target, std::string_view name) {
  const std::string prefix = "." + target + ".";
  if (name.size() < prefix.size() + kSuffix.size() ||
      name.compare(0, prefix.size(), prefix) != 0 ||
      name.substr(name.size() - kSuffix.size()) != kSuffix) {
    return false;
  }
  const std::string_view middle =
      name.substr(prefix.size(), name.size() - prefix.size() - kSuffix.size());
  const std::size_t dot = middle.find('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view pid = middle.substr(0, dot);
  return isDigits(pid, kDecimal, 1, 19) && pid[0] != '0' &&
         isDigits(middle.substr(dot + 1), kHex, 3, 10);
}

void removeLeftTemporaries(Disk& disk, const TemporaryPlace& place,
                           unsigned uid, std::int64_t now,
                           std::vector<FailureDetail>* notes) {
  Sweep sweep(disk, place, uid, now, notes);
  disk.readDirectory(place.directory,
                     [&sweep](std::string_view name) { sweep.visit(name); });
}
