// The one walk of a path: a part at a time, each directory opened from the
// handle of the one before, every link read from a handle on the link and
// followed only when the rule allows it. Nothing on the way is named twice,
// so a name that changes under the walk cannot lead it anywhere else.
//
// A DOS path starts from the current directory, from "/", or from a drive:
// drive X is the directory or link ./dosdevices/x: (either case). Its parts
// match without regard to case, and two names of a directory that both
// match are a refusal; the parts of a link's text match exactly, as the
// host reads them.
//
// What was found is used only when whoever may have put it there is
// trusted: a link of the run's user or root (never on a proc file system),
// a file of more than one link only where no one but the directory's owner
// may write the directory, and in a sticky directory that others may write,
// only what is the run's user's, the directory owner's or root's.
#ifndef ORVALMERE_DOS_WALK_H_
#define ORVALMERE_DOS_WALK_H_

#include <string>
#include <string_view>

#include "failure/failure.h"
#include "platform/disk.h"

// Whose links a walk follows: the run's user's and root's alone. Anyone
// else's link (even that of the directory's owner, who may put any link in
// a directory of theirs) could lead the run to a file of their choosing.
struct LinkRule {
  unsigned user = 0;
  bool follows(unsigned owner) const { return owner == user || owner == 0; }
};

// Whether `file`, found in `directory`, belongs to another user than
// `user` and the directory's owner in a sticky directory that others may
// write: the sticky bit is all that keeps the board's files there theirs.
bool isOthersInSharedDirectory(const FileStatus& file,
                               const FileStatus& directory, unsigned user);

// Where a walk ended: the directory that holds the last name, the name as
// found there (or as written, when nothing has it), and, when it is there,
// a handle on what it names (never a link: links are followed) and its
// status.
struct WalkEnd {
  FileHandle directory;
  std::string name;
  std::string path;           // the host path as resolved, for the operator
  std::string directoryPath;  // and the directory's
  FileHandle file;
  FileStatus status;
  bool exists() const { return file.isOpen(); }
};

// Walks a DOS path. "Bad file name" for a path that breaks the name rules;
// "Path not found" for a directory on the way that is not there; the last
// part need not exist.
Refusal walkDosPath(Disk& disk, std::string_view dosPath, const LinkRule& rule,
                    WalkEnd* end);

// A path a walk resolved, named from the root: `walked` as the walk gave it,
// from `start`, the host path of the directory the walk started in. A walk
// that climbed above its start gives a path that begins with "..": as
// every part is a directory walked through, ".." drops the part before it.
// An absolute path, or one from an unknown start, stays as it is.
std::string pathFromRoot(const std::string& start, const std::string& walked);

// Walks a host path ('/' alone separates, names match exactly).
Refusal walkHostPath(Disk& disk, const std::string& hostPath,
                     const LinkRule& rule, WalkEnd* end);

#endif  // ORVALMERE_DOS_WALK_H_
