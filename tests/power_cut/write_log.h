// The log that the kernel's dm-log-writes target keeps of the writes to a
// device. A super block fills the first sector. Then each entry has a
// header sector, followed by the sectors it wrote. A mark keeps its text in
// its header sector, and a discard or a flush has no data.
#ifndef ORVALMERE_TESTS_POWER_CUT_WRITE_LOG_H_
#define ORVALMERE_TESTS_POWER_CUT_WRITE_LOG_H_

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace write_log {

constexpr std::uint64_t kMagic = 0x6a736677736872;
constexpr std::uint64_t kVersion = 1;

// An entry's flags.
constexpr std::uint64_t kFlush = 1;  // what came before is on the disk
constexpr std::uint64_t kFua = 2;    // this write went past the cache
constexpr std::uint64_t kDiscard = 4;
constexpr std::uint64_t kMark = 8;
constexpr std::uint64_t kMetadata = 16;

struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Entry {
  std::uint64_t sector = 0;   // the first sector written, in log sectors
  std::uint64_t sectors = 0;  // how many
  std::uint64_t flags = 0;
  std::string mark;          // a mark's text
  std::uint64_t dataAt = 0;  // where its data starts in the log, in bytes

  bool is(std::uint64_t flag) const { return (flags & flag) != 0; }
  // A write or a discard: it changes sectors of the device.
  bool changes() const { return !is(kMark) && sectors > 0; }
};

struct Log {
  std::uint32_t sectorSize = 0;
  std::vector<Entry> entries;
};

// Reads the super block and every entry's header from the log at `fd`.
Log readLog(int fd);

// The bytes an entry wrote: zeros for a discard.
std::string readData(int fd, const Log& log, const Entry& entry);

// Writes a log as the kernel does, for the tests of what reads one.
class LogWriter {
 public:
  LogWriter(int fd, std::uint32_t sectorSize);
  void write(std::uint64_t sector, const std::string& data,
             std::uint64_t flags = 0);
  void discard(std::uint64_t sector, std::uint64_t sectors);
  void flush();
  void mark(const std::string& text);
  // Writes the super block with the number of entries so far.
  void finish();

 private:
  void add(const Entry& entry, const std::string& data);

  int fd_;
  std::uint32_t sectorSize_;
  std::uint64_t entries_ = 0;
  std::uint64_t next_;  // the next free byte of the log
};

}  // namespace write_log

#endif  // ORVALMERE_TESTS_POWER_CUT_WRITE_LOG_H_
