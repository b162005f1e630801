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

// Where a bulletin would be written: its host path, and whether it would
// replace a file there.
struct BulletinPlace {
  std::string path;
  bool replaces = false;
};

// A dry run of writeBulletin: every refusal that comes before the new
// bulletin is made stops the run as writeBulletin would. Nothing is made.
BulletinPlace checkBulletin(Disk& disk, const RunUser& user,
                            const std::string& dosPath,
                            const std::vector<InputIdentity>& inputs);

#endif  // ORVALMERE_BULLETIN_BULLETIN_H_
