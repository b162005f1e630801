/*
 * Both functions drive a ReplacementFile: one takes it through create, write and commit, the other
 * only asks its check, and each result goes to raiseIfRefused with a site naming the step.
 */
#include "bulletin/bulletin.h"

#include "bulletin/compose.h"
#include "failure/sites.h"
#include "files/replacement_file.h"

void writeBulletin(Disk& disk, const RunUser& user, const std::string& dosPath,
                   const RegionLabels& labels, const Figures& figures,
                   float recordCount, const std::vector<InputIdentity>& inputs,
                   std::vector<FailureDetail>* notes) {
  ReplacementFile file(disk, user);
  raiseIfRefused(file.create(dosPath, inputs), sites::kBulletinCreate);
  std::string bytes;
  // A record count too wide stops the run here, after create but before commit.
  composeBulletin(labels, figures, recordCount, bytes);
  raiseIfRefused(file.write(bytes.data(), bytes.size()), sites::kBulletinWrite);
  raiseIfRefused(file.commit(), sites::kBulletinClose);
  notes->insert(notes->end(), file.notes().begin(), file.notes().end());
}

BulletinPlace checkBulletin(Disk& disk, const RunUser& user,
                            const std::string& dosPath,
                            const std::vector<InputIdentity>& inputs) {
  ReplacementFile file(disk, user);
  // Uses the create site, so a refusal is reported as writeBulletin would report it.
  raiseIfRefused(file.check(dosPath, inputs), sites::kBulletinCreate);
  return {file.path(), file.targetExists()};
}
