// What a dry run (orvalmere --check) tells the operator: the files a run
// would read and write, the counts the bulletin would show, and why the
// callers of Other Countries count there. As text, and as JSON.
#ifndef ORVALMERE_RUN_CHECK_OUTPUT_H_
#define ORVALMERE_RUN_CHECK_OUTPUT_H_

#include <cstdint>
#include <string>

#include "readback/bulletin_counts.h"
#include "tally/area_code_choice.h"
#include "tally/other_countries.h"

struct CheckedRun {
  AreaCodeChoice codes = AreaCodeChoice::kListed;
  // Host paths, from the root.
  std::string configPath;
  std::string userFilePath;
  std::uint64_t records = 0;
  std::string bulletinPath;
  bool replaces = false;  // a file is at the bulletin's path
  BulletinCounts counts;  // read back from the bulletin's bytes
  OtherCountries other;
};

// At most this many unlisted codes are shown as text; JSON gives them all.
constexpr std::size_t kMostCodesShown = 10;

std::string checkAsText(const CheckedRun& run);
// One JSON object. Its keys are always the same, in the same order.
std::string checkAsJson(const CheckedRun& run);

#endif  // ORVALMERE_RUN_CHECK_OUTPUT_H_
