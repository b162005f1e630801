// The bulletin: 22 lines of display codes and code page 437 bytes, written
// so that callers never see a half-written one.
#ifndef ORVALMERE_BULLETIN_BULLETIN_H_
#define ORVALMERE_BULLETIN_BULLETIN_H_

#include <string>
#include <vector>

#include "figures/figures.h"

class Disk;
struct ReadFile;
struct RunUser;

// The contact telephone number shown in the footer.
constexpr const char kContactTelephone[] = "(555) 555-0199";

// Appends the bulletin's 22 lines to `out`; the grand total field is made
// while the Total row is written, so a record count too wide stops the run.
void composeBulletin(const RegionLabels& labels, const Figures& figures,
                     float recordCount, std::string& out);

// Creates or replaces the bulletin at a DOS path as `user`, or stops the
// run leaving any earlier bulletin as it was. `inputs` are the files the
// run read, which the bulletin may never replace.
void writeBulletin(Disk& disk, const RunUser& user, const std::string& dosPath,
                   const RegionLabels& labels, const Figures& figures,
                   float recordCount, const std::vector<ReadFile>& inputs);

#endif  // ORVALMERE_BULLETIN_BULLETIN_H_
