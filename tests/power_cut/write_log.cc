/*
 * Reads and writes logs in the layout of dm-log-writes, with all numbers little-endian. readLog
 * walks the headers from the second sector on and notes where the data of each entry starts, and
 * readData later fetches that data by its offset. LogWriter appends entries in the same layout and
 * must be ended with finish, which fills the first sector. Reads and writes go to explicit
 * offsets, so the position of the descriptor does not matter.
 */
#include "tests/power_cut/write_log.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace write_log {

namespace {

constexpr std::size_t kEntryHeader = 32;  // four 64-bit fields

// A little-endian number of `size` bytes.
std::uint64_t little(const std::string& bytes, std::size_t at, int size = 8) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // Goes from the highest byte down, so 00 02 gives 2 and then 2 << 8 | 0 = 512. The cast keeps
    // bytes above 0x7f from being sign-extended.
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void putLittle(std::string* bytes, std::size_t at, std::uint64_t value,
               int size) {
  for (int i = 0; i < size; ++i) {
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
  }
}

// Loops because pread may return fewer bytes than asked. Reaching the end of the log early is an
// error, so callers get exactly `size` bytes.
std::string readAt(int fd, std::uint64_t at, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, bytes.data() + done, size - done,
                            static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      throw Error(std::string("cannot read the log: ") + std::strerror(errno));
    if (n == 0) throw Error("the log ends inside an entry");
    done += static_cast<std::size_t>(n);
  }
  return bytes;
}

void writeAt(int fd, std::uint64_t at, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(at + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw Error(std::string("cannot write: ") + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

Log readLog(int fd) {
  const std::string super = readAt(fd, 0, 28);
  if (little(super, 0) != kMagic) throw Error("not a dm-log-writes log");
  if (little(super, 8) != kVersion) throw Error("a log of another version");
  Log log;
  const std::uint64_t count = little(super, 16);
  log.sectorSize = static_cast<std::uint32_t>(little(super, 24, 4));
  // A power of two shares no bit with the number below it: 512 & 511 is 0, but 768 & 767 is 512.
  if (log.sectorSize < 512 || (log.sectorSize & (log.sectorSize - 1)) != 0) {
    throw Error("a log of sectors of " + std::to_string(log.sectorSize) +
                " bytes");
  }
  std::uint64_t at = log.sectorSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::string header = readAt(fd, at, log.sectorSize);
    Entry entry;
    entry.sector = little(header, 0);
    entry.sectors = little(header, 8);
    entry.flags = little(header, 16);
    const std::uint64_t dataLength = little(header, 24);
    at += log.sectorSize;
    if (entry.is(kMark)) {
      if (dataLength > log.sectorSize - kEntryHeader)
        throw Error("a mark too long");
      entry.mark = header.substr(kEntryHeader, dataLength);
    } else if (dataLength != 0) {
      throw Error("an entry with data of its own, which only a mark has");
    }
    entry.dataAt = at;
    // A discard counts sectors but has no data in the log, so the next header follows at once. A
    // write of 8 sectors of 512 bytes with its header at 512 has its data at 1024 and the next
    // header at 5120.
    if (!entry.is(kMark) && !entry.is(kDiscard))
      at += entry.sectors * log.sectorSize;
    log.entries.push_back(entry);
  }
  return log;
}

std::string readData(int fd, const Log& log, const Entry& entry) {
  const std::size_t size = entry.sectors * log.sectorSize;
  if (entry.is(kDiscard)) return std::string(size, '\0');
  return readAt(fd, entry.dataAt, size);
}

LogWriter::LogWriter(int fd, std::uint32_t sectorSize)
    : fd_(fd), sectorSize_(sectorSize), next_(sectorSize) {}

// `data` must be a whole number of sectors, as the header counts sectors while the next entry
// starts right after the bytes.
void LogWriter::write(std::uint64_t sector, const std::string& data,
                      std::uint64_t flags) {
  Entry entry;
  entry.sector = sector;
  entry.sectors = data.size() / sectorSize_;
  entry.flags = flags;
  add(entry, data);
}

void LogWriter::discard(std::uint64_t sector, std::uint64_t sectors) {
  Entry entry;
  entry.sector = sector;
  entry.sectors = sectors;
  entry.flags = kDiscard;
  add(entry, "");
}

void LogWriter::flush() {
  Entry entry;
  entry.flags = kFlush;
  add(entry, "");
}

void LogWriter::mark(const std::string& text) {
  Entry entry;
  entry.flags = kMark;
  entry.mark = text;
  add(entry, "");
}

// The mark's text must fit behind the 32 bytes of fields, at most 480 bytes in a sector of 512, or
// the header would outgrow its sector.
void LogWriter::add(const Entry& entry, const std::string& data) {
  std::string header(sectorSize_, '\0');
  putLittle(&header, 0, entry.sector, 8);
  putLittle(&header, 8, entry.sectors, 8);
  putLittle(&header, 16, entry.flags, 8);
  putLittle(&header, 24, entry.mark.size(), 8);
  header.replace(kEntryHeader, entry.mark.size(), entry.mark);
  writeAt(fd_, next_, header + data);
  next_ += header.size() + data.size();
  ++entries_;
}

// Comes last because the count is known only then. Until it runs, the log has no super block for
// readLog to accept.
void LogWriter::finish() {
  std::string super(sectorSize_, '\0');
  putLittle(&super, 0, kMagic, 8);
  putLittle(&super, 8, kVersion, 8);
  putLittle(&super, 16, entries_, 8);
  putLittle(&super, 24, sectorSize_, 4);
  writeAt(fd_, 0, super);
}

}  // namespace write_log
