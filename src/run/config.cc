#include "run/config.h"

#include "dos/input_file.h"
#include "failure/sites.h"
#include "platform/process.h"
#include "run/line_reader.h"

namespace {
constexpr char kConfigFileName[] = "VORMAK.CFG";
}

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
  config.line1 = reader.readLine();
  config.line2 = reader.readLine();
  config.line3 = reader.readLine();
  config.line4 = reader.readLine();
  input.close();
  return config;
}
