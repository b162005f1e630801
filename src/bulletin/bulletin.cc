#include "bulletin/bulletin.h"

#include "bulletin/compose.h"
#include "dos/files.h"
#include "failure/sites.h"

void writeBulletin(Disk& disk, const std::string& dosPath,
                   const RegionLabels& labels, const Figures& figures,
                   float recordCount, const std::vector<FileIdentity>& inputs) {
  ReplacementFile file(disk);
  raiseIfRefused(file.create(dosPath, inputs), sites::kBulletinCreate);
  std::string bytes;
  composeBulletin(labels, figures, recordCount, bytes);
  raiseIfRefused(file.write(bytes.data(), bytes.size()), sites::kBulletinWrite);
  raiseIfRefused(file.commit(), sites::kBulletinClose);
}
