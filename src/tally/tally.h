// The caller tally: the counters of one run, the user file that feeds them,
// and the area-code classifier that adds to them.
#ifndef ORVALMERE_TALLY_TALLY_H_
#define ORVALMERE_TALLY_TALLY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "failure/failure.h"
#include "regions/region_tables.h"
#include "tally/area_code_table.h"

class Disk;
struct FileIdentity;
class RecordInput;

// Caller counts of one run, as single-precision whole numbers. stateCounters
// [k - 1] belongs to state region k, provinceCounters[k - 1] to province k.
struct Tally {
  std::array<float, kStateCount> stateCounters{};
  std::array<float, kProvinceCount> provinceCounters{};
  float recordCount = 0;
};

constexpr std::size_t kRecordSize = 256;
constexpr std::size_t kTelephoneOffset = 78;
constexpr std::size_t kTelephoneLength = 13;

// One record of USERS.DAT; only its telephone field is looked at. Left
// unset when made (`UserRecord record{}` is all zeros): the blocks of records
// that a read fills are not cleared first.
struct UserRecord {
  std::array<std::uint8_t, kRecordSize> bytes;
};

// The first three bytes of the telephone field, as they stand.
using AreaCode = std::array<char, 3>;

// These three run once a record, so they are inline.
inline AreaCode areaCodeOf(const UserRecord& record) {
  const std::uint8_t* telephone = record.bytes.data() + kTelephoneOffset;
  return {static_cast<char>(telephone[0]), static_cast<char>(telephone[1]),
          static_cast<char>(telephone[2])};
}

// The index slot of a code. "000" is no listed code, so slot 0 doubles as
// the answer for anything that is not three digits and the lookup needs no
// branch.
inline AreaCodeSlot areaCodeSlot(const AreaCode& code) {
  static_assert(kAreaCodeIndex.slots[0] == kNoSlot);
  const unsigned d0 = static_cast<unsigned char>(code[0]) - unsigned{'0'};
  const unsigned d1 = static_cast<unsigned char>(code[1]) - unsigned{'0'};
  const unsigned d2 = static_cast<unsigned char>(code[2]) - unsigned{'0'};
  const bool digits = (d0 < 10) & (d1 < 10) & (d2 < 10);
  return kAreaCodeIndex.slots[digits ? d0 * 100 + d1 * 10 + d2 : 0];
}

// What classifying a code of each index slot does: add `add` to counter
// `index` of the state (table 0) or province (table 1) counters. A code in
// no list adds 0 to the first state counter, which leaves it as it was: a
// branch there would cost more, as a board's mix of codes defeats
// prediction.
struct CounterStep {
  std::uint8_t table;
  std::uint8_t index;
  float add;
};

constexpr std::array<CounterStep, provinceSlot(kProvinceCount) + 1>
counterSteps() {
  std::array<CounterStep, provinceSlot(kProvinceCount) + 1> steps{};
  steps[kNoSlot] = {0, 0, 0.0f};
  for (int k = 1; k <= kStateCount; ++k) {
    steps[stateSlot(k)] = {0, static_cast<std::uint8_t>(k - 1), 1.0f};
  }
  for (int k = 1; k <= kProvinceCount; ++k) {
    steps[provinceSlot(k)] = {1, static_cast<std::uint8_t>(k - 1), 1.0f};
  }
  return steps;
}

inline constexpr auto kCounterSteps = counterSteps();

// Adds 1 to the counter of the region whose list holds the code, if any.
inline void classifyAreaCode(const AreaCode& code, Tally& tally) {
  const CounterStep step = kCounterSteps[areaCodeSlot(code)];
  float* const counters = step.table == 0 ? tally.stateCounters.data()
                                          : tally.provinceCounters.data();
  counters[step.index] += step.add;
}

// The region an area code belongs to, as the table lists it.
struct AreaCodeRegion {
  enum Kind { kNone, kState, kProvince } kind;
  int regionNumber;  // 1-based within its table; 0 for kNone
};
AreaCodeRegion regionOfAreaCode(const AreaCode& code);

// The board's user file: whole 256-byte records, counted once at opening.
// Records appended later are not seen; records lost to a shrinking file read
// as zero bytes. Records are read a block at a time into the file's own
// buffer and handed out from there, so a record costs no copy.
class UserFile {
 public:
  // One block of records (32 KiB). This way only a small file is read
  // (a large one is counted in blocks of its own, parallel_count.h), so
  // its pages cost more to fault in than the few extra system calls.
  static constexpr std::size_t kBlockRecords = 128;

  explicit UserFile(Disk& disk);
  ~UserFile();

  // Opens the user file at a DOS path for reading, or stops the run.
  void open(const std::string& dosPath);
  // Which file was opened.
  FileIdentity identity() const;
  float recordCount() const { return static_cast<float>(records_); }
  // The same as a whole number: a file too large for the DOS limit may hold
  // more records than a float counts exactly.
  std::uint64_t wholeRecordCount() const { return records_; }
  // Record n, 1 <= n <= wholeRecordCount(). The reference holds until the
  // next read or close. Inline: it runs once a record.
  const UserRecord& read(std::uint64_t n) {
    if (n - 1 - blockFirst_ >= blockCount_) fill(n - 1);
    return block_->records[n - 1 - blockFirst_];
  }
  // Fills `record` with record n.
  void read(std::uint64_t n, UserRecord& record) { record = read(n); }
  // Copies `count` records from the one of 0-based index `first` into `out`,
  // and hands a refusal back instead of raising it. Several threads may
  // read at once, each into a buffer of its own.
  Refusal readRecords(std::uint64_t first, std::size_t count, UserRecord* out);
  void close();

 private:
  // Reads the block that begins with the record of 0-based index `first`.
  void fill(std::uint64_t first);

  // Page-aligned, as the kernel copies into it fastest that way.
  struct alignas(4096) Block {
    std::array<UserRecord, kBlockRecords> records;
  };

  std::unique_ptr<RecordInput> input_;
  std::unique_ptr<Block> block_;
  std::uint64_t records_ = 0;
  std::uint64_t blockFirst_ = 0;  // 0-based index of block_->records[0]
  std::uint64_t blockCount_ = 0;  // records held, 0 before the first read
};

#endif  // ORVALMERE_TALLY_TALLY_H_
