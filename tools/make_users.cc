// make-users [--force] FILE N [SEED]: writes a user file of N 256-byte records
// for tests and benchmarks. The same seed always gives the same bytes: mostly
// listed area codes, some unlisted three-digit codes, and a few foreign, blank
// or zeroed telephone fields. Its natural output name is a board's own
// USERS.DAT, so it replaces a file only when told to, and then whole or not at
// all. A signal that ends it removes the new file.
#include "tools/make_users.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "dos/refusal.h"
#include "failure/failure.h"
#include "files/replacement_file.h"
#include "platform/command_line.h"
#include "platform/process.h"
#include "tally/area_code_table.h"
#include "tally/area_codes.h"
#include "tally/user_file.h"

namespace {

// A fixed generator, so that files do not change with the library.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }

 private:
  std::uint64_t state_;
};

constexpr std::array<std::string_view, kListedCodeCount> listedCodes() {
  std::array<std::string_view, kListedCodeCount> codes{};
  std::size_t n = 0;
  for (const AreaCodeList& list : kAreaCodeTable.states) {
    for (const std::string_view& code : list.codes) {
      if (!code.empty()) codes[n++] = code;
    }
  }
  for (const AreaCodeList& list : kAreaCodeTable.provinces) {
    for (const std::string_view& code : list.codes) {
      if (!code.empty()) codes[n++] = code;
    }
  }
  return codes;
}

constexpr auto kListedCodes = listedCodes();

constexpr std::string_view kFirstNames[] = {
    "JOHN", "MARY",  "ROBERT", "LINDA", "JAMES", "SUSAN", "DAVID", "KAREN",
    "PAUL", "NANCY", "MARK",   "LISA",  "STEVE", "DONNA", "KEVIN", "JUDY",
};
constexpr std::string_view kLastNames[] = {
    "SMITH",  "JOHNSON", "WILLIAMS", "BROWN",  "JONES", "MILLER",
    "DAVIS",  "WILSON",  "MOORE",    "TAYLOR", "CLARK", "LEWIS",
    "WALKER", "HALL",    "YOUNG",    "KING",
};
constexpr std::size_t kNameLength = 25;

// Telephone fields that hold no North American area code.
constexpr std::string_view kForeignNumbers[] = {
    "+44 20 79460 ", "+49 30 12345 ", "+61 2 9876 54", "+33 1 4567 89",
    "011-44-12345 ", "N/A          ", "none         ", "unlisted     ",
};

using Telephone = std::array<char, kTelephoneLength>;

void putDigits(std::uint64_t value, int count, char* at) {
  for (int i = count - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// "212-555-0123 " or "2125550123   ", by the roll of the generator.
Telephone northAmerican(std::string_view code, SplitMix64& random) {
  Telephone phone;
  phone.fill(' ');
  const std::uint64_t line = random.below(10000);
  std::memcpy(phone.data(), code.data(), 3);
  if (random.below(4) == 0) {
    std::memcpy(phone.data() + 3, "555", 3);
    putDigits(line, 4, phone.data() + 6);
  } else {
    std::memcpy(phone.data() + 3, "-555-", 5);
    putDigits(line, 4, phone.data() + 8);
  }
  return phone;
}

// "(212)555-0123".
Telephone parenthesised(std::string_view code, SplitMix64& random) {
  Telephone phone;
  phone[0] = '(';
  std::memcpy(phone.data() + 1, code.data(), 3);
  std::memcpy(phone.data() + 4, ")555-", 5);
  putDigits(random.below(10000), 4, phone.data() + 9);
  return phone;
}

std::string_view unlistedCode(SplitMix64& random, char* text) {
  do {
    putDigits(random.below(1000), 3, text);
  } while (regionOfAreaCode({text[0], text[1], text[2]}).kind !=
           AreaCodeRegion::kNone);
  return {text, 3};
}

Telephone telephone(SplitMix64& random) {
  const std::uint64_t roll = random.below(100);
  char unlisted[3];
  Telephone phone;
  if (roll < 88) {
    return northAmerican(kListedCodes[random.below(kListedCodeCount)], random);
  }
  if (roll < 94) return northAmerican(unlistedCode(random, unlisted), random);
  if (roll < 97) {
    const std::string_view text =
        kForeignNumbers[random.below(std::size(kForeignNumbers))];
    std::memcpy(phone.data(), text.data(), phone.size());
  } else if (roll < 98) {
    // A listed code in parentheses is no area code at all.
    phone = parenthesised(kListedCodes[random.below(kListedCodeCount)], random);
  } else if (roll < 99) {
    phone.fill(' ');
  } else {
    phone.fill('\0');
  }
  return phone;
}

void fillRecord(SplitMix64& random, std::uint8_t* record) {
  for (std::size_t i = 0; i < kRecordSize; i += 8) {
    // Byte by byte, so the file is the same on any machine.
    std::uint64_t bytes = random.next();
    for (std::size_t j = 0; j < 8; ++j, bytes >>= 8) {
      record[i + j] = static_cast<std::uint8_t>(bytes);
    }
  }
  char name[kNameLength];
  std::memset(name, ' ', kNameLength);
  const std::string_view first =
      kFirstNames[random.below(std::size(kFirstNames))];
  const std::string_view last = kLastNames[random.below(std::size(kLastNames))];
  std::memcpy(name, first.data(), first.size());
  std::memcpy(name + first.size() + 1, last.data(), last.size());
  std::memcpy(record, name, kNameLength);
  const Telephone phone = telephone(random);
  std::memcpy(record + kTelephoneOffset, phone.data(), phone.size());
}

bool parseCount(const char* text, std::uint64_t& value) {
  constexpr std::uint64_t kMost = UINT64_MAX / kRecordSize;
  value = 0;
  if (*text == '\0') return false;
  for (; *text; ++text) {
    if (*text < '0' || *text > '9') return false;
    const unsigned digit = *text - '0';
    if (value > (kMost - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

constexpr char kProgram[] = "make-users";

constexpr char kHelp[] =
    "Usage: make-users [--force] FILE N [SEED]\n"
    "  or:  make-users -h | --help | --version\n"
    "Writes FILE, a user file of N 256-byte records of made-up callers:\n"
    "mostly listed area codes, some unlisted ones, and a few foreign, blank\n"
    "or zeroed telephone fields. The same SEED (1 by default) gives the\n"
    "same bytes. The file is written beside FILE and put in its place\n"
    "whole.\n"
    "\n"
    "      --force    replace FILE when there is one\n"
    "  -h, --help     shows this help\n"
    "      --version  shows the version\n";

enum OptionId { kForce, kHelpOption, kVersion };

const std::vector<OptionSpec> kOptions = {
    {"force", 0, OptionSpec::kNone, kForce},
    {"help", 'h', OptionSpec::kNone, kHelpOption, true},
    {"version", 0, OptionSpec::kNone, kVersion, true},
};

// What the command line asks for.
struct Request {
  bool force = false;
  bool help = false;     // only the help is shown
  bool version = false;  // only the version is shown
  std::string file;
  std::uint64_t count = 0;
  std::uint64_t seed = 1;
};

// The operands FILE N [SEED]. False, with the refusal in `error`, when they do
// not fit.
bool takeOperands(const std::vector<std::string>& operands, Request* request,
                  std::string* error) {
  const std::string prefix = std::string(kProgram) + ": ";
  if (operands.empty()) {
    *error = prefix + "missing operand";
  } else if (operands.size() < 2) {
    *error = prefix + "missing operand after '" + operands[0] + "'";
  } else if (operands.size() > 3) {
    *error = prefix + "extra operand '" + operands[3] + "'";
  } else if (!parseCount(operands[1].c_str(), request->count)) {
    *error = prefix + "invalid number of records: '" + operands[1] + "'";
  } else if (operands.size() == 3 &&
             !parseCount(operands[2].c_str(), request->seed)) {
    *error = prefix + "invalid seed: '" + operands[2] + "'";
  } else {
    request->file = operands[0];
    return true;
  }
  return false;
}

bool parseRequest(int argc, char** argv, Request* request, std::string* error) {
  CommandLine line;
  if (!parseCommandLine(kProgram, argc - 1, argv + 1, kOptions, &line, error)) {
    return false;
  }
  for (const FoundOption& found : line.options) {
    if (found.id == kForce) {
      request->force = true;
    } else {
      request->help = found.id == kHelpOption;
      request->version = found.id == kVersion;
      return true;
    }
  }
  return takeOperands(line.operands, request, error);
}

// One line on standard error: "make-users: PATH: WHY".
void say(const std::string& path, const std::string& why) {
  writeStandardError(std::string(kProgram) + ": " + path + ": " + why + "\n");
}

// Says why `path` could not be made, in the host's words or else the
// failure's message, and gives the exit status.
int reportRefusal(const std::string& path, const Refused& refusal) {
  // Without `force`, an existing file is left alone, even one that appears
  // while the new one is written; the rename then replaces no file.
  if (refusal.error == -EEXIST) {
    writeStandardError(std::string(kProgram) + ": " + path +
                       " exists; give --force to replace it\n");
    return 1;
  }
  const std::string& reason = refusal.detail.reason;
  say(path, reason.empty() ? failureMessage(refusal.kind()) : reason);
  return 1;
}

// Help and version, on standard output.
int writeHelpOrVersion(const std::string& text) {
  const int err = writeStandardOutputFully(text);
  if (err == 0) return 0;
  return reportRefusal("standard output", refusalAt("standard output", err));
}

// A name whose last part is empty, "." or "..", such as "out/", names a
// directory. The walk would take the part before the slash as the file.
bool namesDirectory(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string last =
      slash == std::string::npos ? path : path.substr(slash + 1);
  return last.empty() || last == "." || last == "..";
}

// Writes `count` records of the mix, from `seed`, in blocks.
Refusal writeRecords(ReplacementFile& file, std::uint64_t count,
                     std::uint64_t seed) {
  constexpr std::uint64_t kBlockRecords = 16384;
  std::vector<std::uint8_t> block(kBlockRecords * kRecordSize);
  SplitMix64 random(seed);
  for (std::uint64_t done = 0; done < count;) {
    const std::uint64_t n = std::min(kBlockRecords, count - done);
    for (std::uint64_t i = 0; i < n; ++i) {
      fillRecord(random, block.data() + i * kRecordSize);
    }
    if (Refusal refusal = file.write(block.data(), n * kRecordSize)) {
      return refusal;
    }
    done += n;
  }
  return std::nullopt;
}

}  // namespace

int makeUsers(Disk& disk, int argc, char** argv) {
  Request request;
  std::string error;
  if (!parseRequest(argc, argv, &request, &error)) {
    writeStandardError(usageError(kProgram, error));
    return 2;
  }
  if (request.help) return writeHelpOrVersion(kHelp);
  if (request.version)
    return writeHelpOrVersion(versionText(kProgram, ORVALMERE_VERSION));
  const std::string& path = request.file;
  if (namesDirectory(path)) {
    say(path, "a directory, not a file");
    return 1;
  }
  // Written whole beside the file and moved into place only when complete, so
  // no reader takes a half-written file for a board. Like a run, it follows no
  // link owned by another user.
  ReplacementFile file(disk, currentRunUser());
  Refusal refusal = file.createHostFile(request.file, request.force);
  if (!refusal) refusal = writeRecords(file, request.count, request.seed);
  if (!refusal) refusal = file.commit();
  if (refusal) return reportRefusal(path, *refusal);
  // What the operator is told of a file put in place, as a run tells it: a
  // group that could not be kept, or a killed make-users' new file removed.
  for (const FailureDetail& note : file.notes()) say(note.path, note.reason);
  return 0;
}
