// The host's file-system calls, one method each, as the only way the program
// reaches the disk. Tests put a fake behind it that can fail any call.
// Every method returns a negative errno value when the host refuses.
#ifndef ORVALMERE_PLATFORM_DISK_H_
#define ORVALMERE_PLATFORM_DISK_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Which file a name leads to: two names are the same file when these match.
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
  bool isLink = false;  // from linkStatus only
  std::uint64_t size = 0;
  unsigned mode = 0;  // permission bits
  unsigned uid = 0;   // owner
  unsigned gid = 0;   // group
  FileIdentity identity;
};

// What a file is opened for.
enum class OpenFor {
  kReading,    // read only; never waits for a writer (a FIFO, a device),
               // never becomes the terminal of a run that has none
  kDirectory,  // a directory, read only, to sync what it lists
  kNewFile,    // write only, created by this open, never through a link
};

class Disk {
 public:
  virtual ~Disk() = default;

  // A file descriptor, or -errno. `mode` is the new file's permission bits.
  virtual int open(const std::string& path, OpenFor purpose, unsigned mode) = 0;
  virtual long read(int fd, void* buffer, std::size_t size) = 0;
  virtual long readAt(int fd, void* buffer, std::size_t size,
                      std::uint64_t offset) = 0;
  virtual long write(int fd, const void* data, std::size_t size) = 0;
  virtual int status(int fd, FileStatus* status) = 0;
  // Follows links.
  virtual int pathStatus(const std::string& path, FileStatus* status) = 0;
  // Does not follow a final link.
  virtual int linkStatus(const std::string& path, FileStatus* status) = 0;
  virtual int readLink(const std::string& path, std::string* target) = 0;
  virtual int canWrite(const std::string& path) = 0;
  virtual int changeMode(int fd, unsigned mode) = 0;
  virtual int changeOwner(int fd, unsigned uid, unsigned gid) = 0;
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  // A hint that fd will be read front to back; a disk may ignore it.
  virtual void adviseSequential(int /*fd*/) {}
  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
  virtual int listDirectory(const std::string& path,
                            std::vector<std::string>* names) = 0;
};

// The real disk, through POSIX.
class PosixDisk : public Disk {
 public:
  int open(const std::string& path, OpenFor purpose, unsigned mode) override;
  long read(int fd, void* buffer, std::size_t size) override;
  long readAt(int fd, void* buffer, std::size_t size,
              std::uint64_t offset) override;
  long write(int fd, const void* data, std::size_t size) override;
  int status(int fd, FileStatus* status) override;
  int pathStatus(const std::string& path, FileStatus* status) override;
  int linkStatus(const std::string& path, FileStatus* status) override;
  int readLink(const std::string& path, std::string* target) override;
  int canWrite(const std::string& path) override;
  int changeMode(int fd, unsigned mode) override;
  int changeOwner(int fd, unsigned uid, unsigned gid) override;
  int sync(int fd) override;
  int close(int fd) override;
  void adviseSequential(int fd) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
  int listDirectory(const std::string& path,
                    std::vector<std::string>* names) override;
};

#endif  // ORVALMERE_PLATFORM_DISK_H_
