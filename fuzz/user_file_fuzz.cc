// Fuzzes a whole run, in memory, on arbitrary user-file bytes. The input is the
// user file. Its first two bytes, read as a number up to 10100, also give how
// many copies of its last whole record to append, so a count can reach and pass
// 9999; larger numbers add none, so most runs stay small and fast. The lowest
// bit of its third byte chooses the area-code table: set means today's, which
// reads the field as a typed number. Checks: a run that succeeds writes a
// bulletin of 3,207 bytes whose counts add up (the states to the United States
// total, the provinces to the Canada total, and those two and Other Countries
// to the record count). A run that fails reports "Illegal function call" once,
// only with 10,000 records or more, and leaves the earlier bulletin. No other
// file is left behind either way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "fuzz/memory_disk.h"
#include "run/report.h"
#include "run/run.h"
#include "tests/support/reports.h"

namespace {

constexpr std::size_t kRecord = 256;
constexpr unsigned kMostCopies = 10100;
constexpr char kEarlier[] = "earlier bulletin";

void check(bool condition) {
  if (!condition) std::abort();
}

long fieldValue(const std::string& field) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  check(i < field.size());
  long value = 0;
  for (; i < field.size() && field[i] != ' '; ++i) {
    check(field[i] >= '0' && field[i] <= '9');
    value = value * 10 + (field[i] - '0');
  }
  for (; i < field.size(); ++i) check(field[i] == ' ');
  return value;
}

// Sums the cells of the bulletin: "@X1B" label "@X1E" count "@X19".
void checkCounts(const std::string& bulletin, long records) {
  long states = 0, provinces = 0, unitedStates = -1, canada = -1, other = -1,
       total = -1;
  int stateCells = 0, provinceCells = 0;
  for (std::size_t at = bulletin.find("@X1B"); at != std::string::npos;
       at = bulletin.find("@X1B", at + 1)) {
    const std::size_t countAt = bulletin.find("@X1E", at);
    const std::size_t endAt = bulletin.find("@X19", at);
    if (countAt == std::string::npos || countAt > endAt) continue;
    const std::string label = bulletin.substr(at + 4, countAt - at - 4);
    const std::string field = bulletin.substr(countAt + 4, endAt - countAt - 4);
    check(field.size() == 6);
    const long value = fieldValue(field);
    if (label.size() == 4) {
      states += value;
      ++stateCells;
    } else if (label == " United States        ") {
      unitedStates = value;
    } else if (label == " Canada               ") {
      canada = value;
    } else if (label == " Other Countries      ") {
      other = value;
    } else if (label == " Total                ") {
      total = value;
    } else {
      check(label.size() == 22);
      provinces += value;
      ++provinceCells;
    }
  }
  // Prince Edward Island shows no count of its own.
  check(stateCells == 51 && provinceCells == 9);
  check(states == unitedStates && provinces == canada);
  check(unitedStates + canada + other == records && total == records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string users(reinterpret_cast<const char*>(data), size);
  if (size >= kRecord) {
    const unsigned number = data[0] | (data[1] << 8);
    const unsigned copies = number <= kMostCopies ? number : 0;
    const std::string last =
        users.substr((size / kRecord - 1) * kRecord, kRecord);
    users.reserve(size + copies * kRecord);
    std::string tail = users.substr(size / kRecord * kRecord);
    users.resize(size / kRecord * kRecord);
    for (unsigned i = 0; i < copies; ++i) users += last;
    users += tail;
  }
  const long records = static_cast<long>(users.size() / kRecord);
  const AreaCodeChoice codes = size >= 3 && (data[2] & 1) != 0
                                   ? AreaCodeChoice::kCurrent
                                   : AreaCodeChoice::kListed;

  MemoryDisk disk;
  disk.files["VORMAK.CFG"] = "Board\r\nSysop\r\n\r\nSTATES\r\n";
  disk.files["USERS.DAT"] = users;
  disk.files["STATES.BBS"] = kEarlier;
  Console console;
  RecordedReports reports;
  const int status = runOrvalmere(disk, console, reports, codes);

  check(disk.files.size() == 3);
  check(disk.files["USERS.DAT"] == users);
  if (status == 0) {
    check(reports.failures.empty());
    const std::string& bulletin = disk.files["STATES.BBS"];
    check(bulletin.size() == 3207);
    checkCounts(bulletin, records);
  } else {
    check(status == 1 && reports.failures.size() == 1);
    check(reports.failures[0].code() == FailureCode::kIllegalFunctionCall);
    check(records >= 10000);
    check(disk.files["STATES.BBS"] == kEarlier);
  }
  return 0;
}
