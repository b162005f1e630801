// The extended attributes, ACL included, that a replaced file keeps from
// the old file. They are those a write in place would keep.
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

// Reads the attributes of the file `handle` holds at host path `path` that
// its replacement keeps. It keeps all but those a write makes void.
Refusal readKeptAttributes(Disk& disk, int handle, const std::string& path,
                           std::vector<Attribute>* kept);

// Gives the new file `fd` those attributes. It removes any other that the
// file got from its directory, such as an ACL from the directory's default
// ACL. The labels the host gives every new file (security.*) stay unless
// the old file's differ. A refusal names the attribute.
Refusal giveKeptAttributes(Disk& disk, int fd,
                           const std::vector<Attribute>& kept,
                           const std::string& path);

#endif  // ORVALMERE_FILES_KEPT_ATTRIBUTES_H_
