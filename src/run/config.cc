#include "run/config.h"

#include "dos/files.h"
#include "failure/sites.h"
#include "run/line_reader.h"

namespace {
constexpr char kConfigFileName[] = "VORMAK.CFG";
}

Config readConfig(Disk& disk, FileIdentity* file) {
  InputFile input(disk);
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
