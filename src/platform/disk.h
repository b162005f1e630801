// The host's file-system calls, one method each. The program reaches the disk
// only through them, and tests put a fake behind them that can fail any call.
// The calls are listed in disk_calls.inc.
//
// The run takes names relative to a directory handle and never through a
// link. It walks a path itself, one part at a time (dos/walk.h), so a name
// changed on the way cannot lead it elsewhere. bbsview opens what it is given
// as any viewer does, with links followed (openFollowing).
#ifndef ORVALMERE_PLATFORM_DISK_H_
#define ORVALMERE_PLATFORM_DISK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Which file a name leads to. Two names are the same file when these match.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct FileStatus {
  bool isDirectory = false;
  bool isRegular = false;
  bool isLink = false;  // of a handle on the link itself
  std::uint64_t size = 0;
  unsigned mode = 0;        // permission bits
  unsigned uid = 0;         // owner
  unsigned gid = 0;         // group
  std::uint64_t links = 1;  // the file's names (hard links)
  FileIdentity identity;
  std::int64_t modified = 0;  // time of the last write, in nanoseconds
  // Time of the last change to the file or its status, in nanoseconds. Unlike
  // `modified`, no call on the file can set it back.
  std::int64_t changed = 0;
};

// Another user's ids, as the host weighs them when that user's own process
// asks for a file: the user, the primary group and the other groups.
struct OtherUser {
  unsigned uid = 0;
  unsigned gid = 0;
  std::vector<unsigned> groups;
};

// The kind of file system a file is on, where it matters. A link on a proc file
// system leads to wherever its process is, not where its owner chose.
enum class FileSystem { kOther, kProc };

// Called with each name in a directory in turn. The name is valid only during
// the call.
using NameVisitor = std::function<void(std::string_view name)>;

// The flags chattr sets on a file or directory. The file system enforces them
// for every user.
struct FileGuards {
  bool appendOnly = false;  // only added to: nothing in it removed or renamed
  bool immutable = false;   // not changed at all
};

// The directory handle of the current directory, for a walk's first step.
constexpr int kCurrentDirectory = -100;

// An owner or group that changeOwner leaves as it is.
constexpr unsigned kUnchangedId = ~0u;

// What a name is opened for. None of them follows a link, unless the name is
// given to openFollowing.
enum class OpenFor {
  kHandle,   // the name itself, of any type (a link, a directory, a FIFO),
             // not opened: to inspect, to read a link, or to walk from
  kListing,  // a directory, read only: to list or to sync
  kNewFile,  // write only, created by this open
  kReading,  // read only; never waits, and never becomes the terminal
};

class Disk {
 public:
  virtual ~Disk() = default;

#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  virtual Result method params = 0;
#include "platform/disk_calls.inc"

  // A hint that fd will be read from start to end; a disk may ignore it. It is
  // not in the list of calls, since it returns nothing and test disks pass it
  // on.
  virtual void adviseSequential(int /*fd*/) {}
};

// A descriptor closed through its disk when destroyed. It can be moved but not
// copied.
class FileHandle {
 public:
  FileHandle() = default;
  FileHandle(Disk& disk, int fd) : disk_(&disk), fd_(fd) {}
  ~FileHandle() { close(); }
  FileHandle(FileHandle&& other) noexcept
      : disk_(other.disk_), fd_(other.release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      close();
      disk_ = other.disk_;
      fd_ = other.release();
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Closes now and returns the close's result, or 0 when nothing was open.
  int close() {
    if (fd_ < 0) return 0;
    const int fd = release();
    return disk_->close(fd);
  }

 private:
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

  Disk* disk_ = nullptr;
  int fd_ = -1;
};

#endif  // ORVALMERE_PLATFORM_DISK_H_
