// The hidden files a replacement is written to, and the ones that earlier
// runs left behind.
#ifndef ORVALMERE_FILES_TEMPORARIES_H_
#define ORVALMERE_FILES_TEMPORARIES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure.h"
#include "platform/disk.h"

// A name nobody else is using: the target's name, hidden, with the process
// ID and a changing number, as in ".STATES.BBS.4242.1a2b3c00.tmp".
std::string temporaryName(const std::string& target, int attempt);

// True when `name` has the form that temporaryName gives for `target`, with
// any process ID and number. The target's name must match exactly, in its
// own case.
bool isTemporaryName(const std::string& target, std::string_view name);

// Where the temporaries of a target are: the directory's handle and host
// path, and the target's name in it.
struct TemporaryPlace {
  int directory = -1;
  std::string directoryPath;
  std::string target;
};

// Removes the temporaries of the target that earlier runs left, and names
// each one it removes, or fails to remove, in `notes`. It takes only a
// plain file of user `uid` with one name, last written more than a minute
// before `now`, that no open file holds the lock of. A run holds the lock
// of its temporary from just after making it until the rename. The minute
// covers the moment in between. Nothing here fails: a temporary that
// cannot be looked at is kept.
void removeLeftTemporaries(Disk& disk, const TemporaryPlace& place,
                           unsigned uid, std::int64_t now,
                           std::vector<FailureDetail>* notes);

#endif  // ORVALMERE_FILES_TEMPORARIES_H_
