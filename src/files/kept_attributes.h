// What a replaced file keeps of the old one's extended attributes, its ACL
// among them: what a write in place would have kept.
#ifndef ORVALMERE_FILES_KEPT_ATTRIBUTES_H_
#define ORVALMERE_FILES_KEPT_ATTRIBUTES_H_

#include <string>
#include <vector>

#include "failure/failure.h"
#include "platform/disk.h"

struct Attribute {
  std::string name;
  std::string value;
};

// The attributes of the file `handle` holds, at host path `path`, that its
// replacement keeps: all but those a write makes void.
Refusal readKeptAttributes(Disk& disk, int handle, const std::string& path,
                           std::vector<Attribute>* kept);

// Gives the new file `fd` those attributes, and takes away any other it got
// from its directory (an ACL from the directory's default one). The labels
// the host gives every new file (security.*) stay unless the old file's
// differ. A refusal names the attribute.
Refusal giveKeptAttributes(Disk& disk, int fd,
                           const std::vector<Attribute>& kept,
                           const std::string& path);

#endif  // ORVALMERE_FILES_KEPT_ATTRIBUTES_H_
