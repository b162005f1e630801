/*
 * Creates the replacement file, composes the whole bulletin in memory, writes it in one call and
 * commits last, so a failure at an earlier step ends the run before the commit.
 */
#include "bulletin/bulletin.h"
#include "failure/sites.h"
#include "platform/files.h"
#include "run/config.h"

void writeBulletin(Disk& disk, const Config& config, const RegionLabels& labels,
                   const Figures& figures, float recordCount,
                   const std::vector<FileIdentity>& inputs) {
  ReplacementFile file(disk);
  raiseIfRefused(file.create(config.line4 + ".BBS", inputs),
                 sites::kBulletinCreate);
  std::string bytes;
  composeBulletin(labels, figures, recordCount, bytes);
  raiseIfRefused(file.write(bytes.data(), bytes.size()), sites::kBulletinWrite);
  raiseIfRefused(file.commit(), sites::kBulletinClose);
}
