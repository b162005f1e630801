#include "run/config.h"

#include <string>

#include "dos/input_file.h"
#include "failure/sites.h"
#include "platform/process.h"
#include "run/line_reader.h"

namespace {

constexpr char kConfigFileName[] = "VORMAK.CFG";
constexpr int kLinesRead = 4;

// Why the file ended too early, for the operator: most often a file edited
// on Linux, whose LF line ends make it one line.
std::string shortFileReason(int line, const Config& config) {
  std::string reason = "ends before line " + std::to_string(line) + " of " +
                       std::to_string(kLinesRead);
  const std::string read = config.line1 + config.line2 + config.line3;
  if (read.find('\n') != std::string::npos) {
    reason += "; its lines end in LF alone, not CR LF";
  }
  return reason;
}

}  // namespace

Config readConfig(Disk& disk, const RunUser& user, FileIdentity* file) {
  InputFile input(disk, LinkRule{user.uid});
  raiseIfRefused(input.open(kConfigFileName, FailureCode::kFileNotFound),
                 sites::kConfigOpen);
  if (file) *file = input.identity();
  LineReader reader([&input](std::uint8_t* byte) {
    Refusal refusal;
    if (input.next(byte, &refusal)) return true;
    raiseIfRefused(refusal, sites::kConfigRead);
    return false;
  });
  Config config;
  std::string* lines[kLinesRead] = {&config.line1, &config.line2, &config.line3,
                                    &config.line4};
  for (int n = 1; n <= kLinesRead; ++n) {
    if (reader.atEnd()) {
      raiseFailure(FailureCode::kInputPastEndOfFile, sites::kConfigPastEnd,
                   {input.path(), shortFileReason(n, config)});
    }
    *lines[n - 1] = reader.readLine();
  }
  input.close();
  return config;
}
