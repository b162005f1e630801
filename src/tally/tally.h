// The caller tally: the counters of one run, the user file that feeds them,
// and the area-code classifier that adds to them.
#ifndef ORVALMERE_TALLY_TALLY_H_
#define ORVALMERE_TALLY_TALLY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "regions/region_tables.h"

class Disk;
class RecordInput;
struct Config;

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

// One record of USERS.DAT; only its telephone field is looked at.
struct UserRecord {
  std::array<std::uint8_t, kRecordSize> bytes{};
};

// The first three bytes of the telephone field, as they stand.
using AreaCode = std::array<char, 3>;

AreaCode areaCodeOf(const UserRecord& record);

// Adds 1 to the counter of the region whose list holds the code, if any.
void classifyAreaCode(const AreaCode& code, Tally& tally);

// The region an area code belongs to, as the table lists it.
struct AreaCodeRegion {
  enum Kind { kNone, kState, kProvince } kind;
  int regionNumber;  // 1-based within its table; 0 for kNone
};
AreaCodeRegion regionOfAreaCode(const AreaCode& code);

// The board's user file: whole 256-byte records, counted once at opening.
// Records appended later are not seen; records lost to a shrinking file read
// as zero bytes.
class UserFile {
 public:
  explicit UserFile(Disk& disk);
  ~UserFile();

  // Opens line3 + "USERS.DAT" for reading, or stops the run.
  void open(const Config& config);
  float recordCount() const { return static_cast<float>(records_); }
  // The same as a whole number: a file too large for the DOS limit may hold
  // more records than a float counts exactly.
  std::uint64_t wholeRecordCount() const { return records_; }
  // Fills `record` with record n, 1 <= n <= wholeRecordCount().
  void read(std::uint64_t n, UserRecord& record);
  void close();

 private:
  std::unique_ptr<RecordInput> input_;
  std::uint64_t records_ = 0;
};

#endif  // ORVALMERE_TALLY_TALLY_H_
