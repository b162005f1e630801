// Who may have put an entry where the run found it, and so whether the run
// may use it there. Each rule takes the entry's status and its directory's.
#ifndef ORVALMERE_DOS_PLACEMENT_H_
#define ORVALMERE_DOS_PLACEMENT_H_

#include <string>

#include "failure/failure.h"
#include "platform/disk.h"

// What the run will do with an entry it found.
enum class EntryUse { kRead, kReplace };

// True when anyone but its owner may write the directory. An ACL entry that
// lets others write shows in the group bits, which then hold the ACL mask.
bool othersMayWrite(const FileStatus& directory);

// True when only someone trusted with `file` can have put a second name of
// it in `directory`. That holds when only the directory's owner may write
// the directory, and the file is theirs or the owner is the run's `user` or
// root. A directory cannot have a second name.
bool isTrustedHardLink(const FileStatus& file, const FileStatus& directory,
                       unsigned user);

// True when only the link's owner or root can have put the link in
// `directory`. That holds when the directory is root's or the link owner's,
// and no one else may write it. Whoever may write a directory can move into
// it a link made elsewhere, such as root's link from their own home.
bool isTrustedLinkPlacement(const FileStatus& link,
                            const FileStatus& directory);

// Refuses `entry`, found at `path` in a sticky `directory` that others may
// write, unless the run's `user` may `use` it there. There only the sticky
// bit keeps others from replacing it. The run's user's entry and the
// directory owner's may be read and replaced. Root's entry may be read, as
// only root can have put it there, but is replaced only by a run as root:
// the sticky bit keeps it from everyone else.
Refusal checkStickyPlacement(EntryUse use, const FileStatus& entry,
                             const FileStatus& directory, unsigned user,
                             const std::string& path);

#endif  // ORVALMERE_DOS_PLACEMENT_H_
