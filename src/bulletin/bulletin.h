// Writes the bulletin to its file, so callers never see it half written.
#ifndef ORVALMERE_BULLETIN_BULLETIN_H_
#define ORVALMERE_BULLETIN_BULLETIN_H_

#include <string>
#include <vector>

#include "figures/figures.h"
#include "figures/labels.h"

class Disk;
struct FailureDetail;
struct InputIdentity;
struct RunUser;

// Creates or replaces the bulletin at a DOS path as `user`. On failure it
// stops the run and leaves any earlier bulletin as it was. `inputs` are the
// files the run read, which the bulletin may never replace. What the
// operator is told of a bulletin in place, such as a group it could not
// keep or a hidden file of a killed run removed, is added to `notes`.
void writeBulletin(Disk& disk, const RunUser& user, const std::string& dosPath,
                   const RegionLabels& labels, const Figures& figures,
                   float recordCount, const std::vector<InputIdentity>& inputs,
                   std::vector<FailureDetail>* notes);

#endif  // ORVALMERE_BULLETIN_BULLETIN_H_
