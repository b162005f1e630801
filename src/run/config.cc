#include "run/config.h"

#include <string>
#include <utility>

#include "failure/sites.h"
#include "files/input_file.h"
#include "run/line_reader.h"

namespace {

constexpr char kConfigFileName[] = "VORMAK.CFG";
constexpr int kLinesRead = 4;
constexpr char kUtf16Reason[] =
    "saved as UTF-16; save it as plain text with CR LF line ends";

// Notes signs of UTF-16 in the bytes read: a byte-order mark of either
// order first, or a zero byte anywhere.
class Utf16Signs {
 public:
  void see(std::uint8_t byte) {
    if (seen_ < 2) first_[seen_++] = byte;
    found_ = found_ || byte == 0 || isMark();
  }
  bool found() const { return found_; }

 private:
  bool isMark() const {
    return seen_ == 2 && ((first_[0] == 0xff && first_[1] == 0xfe) ||
                          (first_[0] == 0xfe && first_[1] == 0xff));
  }
  std::uint8_t first_[2] = {};
  int seen_ = 0;
  bool found_ = false;
};

// Tells the operator why the file ended too early. Most often it was edited
// on Linux, and its LF line ends make it one line.
std::string shortFileReason(int line, const Config& config) {
  if (config.savedAsUtf16) return kUtf16Reason;
  std::string reason = "ends before line " + std::to_string(line) + " of " +
                       std::to_string(kLinesRead);
  const std::string read = config.line1 + config.line2 + config.line3;
  if (read.find('\n') != std::string::npos) {
    reason += "; its lines end in LF alone, not CR LF";
  }
  return reason;
}

}  // namespace

Config readConfig(InputFile& input) {
  raiseIfRefused(input.open(kConfigFileName), sites::kConfigOpen);
  Config config;
  Utf16Signs signs;
  LineReader reader([&input, &signs](std::uint8_t* byte) {
    Refusal refusal;
    if (input.next(byte, &refusal)) {
      signs.see(*byte);
      return true;
    }
    raiseIfRefused(refusal, sites::kConfigRead);
    return false;
  });
  std::string* lines[kLinesRead] = {&config.line1, &config.line2, &config.line3,
                                    &config.line4};
  for (int n = 1; n <= kLinesRead; ++n) {
    const bool atEnd = reader.atEnd();
    config.savedAsUtf16 = signs.found();
    if (atEnd) {
      raiseFailure(FailureCode::kInputPastEndOfFile, sites::kConfigPastEnd,
                   {input.path(), shortFileReason(n, config)});
    }
    *lines[n - 1] = reader.readLine();
  }
  input.close();
  config.savedAsUtf16 = signs.found();
  return config;
}

namespace {

constexpr char kLine3Reason[] =
    "line 3 of VORMAK.CFG is joined to USERS.DAT as it stands, so it must "
    "end with \\ to name a directory";

bool isSite(FailureSite site, FailureSite other) {
  return site.segment == other.segment && site.offset == other.offset;
}

// Line 3 names a directory only when it ends in a separator. An empty line
// names the current directory, and a drive alone the drive's.
bool lacksSeparator(const std::string& line3) {
  if (line3.empty()) return false;
  const char last = line3.back();
  return last != '\\' && last != '/' && !(line3.size() == 2 && last == ':');
}

// A user file that is no name, or not there, because line 3 lacks its
// backslash: "DATA" names DATAUSERS.DAT. The words say so.
RunFailure explainedByLine3(const RunFailure& failure, const Config& config) {
  const FailureCode code = failure.code();
  const bool missedName =
      code == FailureCode::kBadFileName || code == FailureCode::kFileNotFound;
  if (!isSite(failure.site(), sites::kUserFileOpen) || !missedName ||
      !lacksSeparator(config.line3)) {
    return failure;
  }
  FailureDetail detail = failure.detail();
  if (detail.reason.empty()) detail.reason = failureMessage(code);
  detail.reason += std::string("; ") + kLine3Reason;
  return RunFailure(code, failure.site(), std::move(detail));
}

}  // namespace

RunFailure explainedByConfig(const RunFailure& failure, const Config& config) {
  const FailureSite site = failure.site();
  // The sites where the lines name a file: the user file's opening and the
  // bulletin's. Only the failures a garbled name gives are explained so; a
  // refusal of the file itself keeps its own words.
  const bool namedByLines = isSite(site, sites::kUserFileOpen) ||
                            isSite(site, sites::kBulletinCreate);
  const FailureCode code = failure.code();
  const bool garbledName = code == FailureCode::kBadFileName ||
                           code == FailureCode::kPathNotFound ||
                           code == FailureCode::kFileNotFound;
  if (!config.savedAsUtf16 || !namedByLines || !garbledName) {
    return explainedByLine3(failure, config);
  }
  return RunFailure(failure.code(), site, {kConfigFileName, kUtf16Reason});
}
