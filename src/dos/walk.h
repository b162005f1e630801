// Walks a path a part at a time. Each directory is opened from the handle
// of the one before. Each link is read from a handle on the link, and is
// followed only when the rule allows it. Nothing on the way is named twice,
// so a name that changes under the walk cannot lead it elsewhere.
//
// A DOS path starts from the current directory, from "/", or from a drive.
// Drive X is the directory or link ./dosdevices/x:, or ./dosdevices/X:
// where x: leads to nothing. The parts of a DOS path match without regard
// to case, and two names in a directory that both match are refused. The
// parts of a link's text match exactly, as the host reads them.
//
// What the walk finds is used only when whoever may have put it there is
// trusted. A link must be the run's user's or root's, and never on a proc
// file system. It must also stand in a directory of root's or of the link's
// owner that no one else may write. A file with more than one link is used
// only where no one but the directory's owner may write the directory. In a
// sticky directory that others may write, only what is the run's user's,
// the directory owner's or root's is used (dos/placement.h).
#ifndef ORVALMERE_DOS_WALK_H_
#define ORVALMERE_DOS_WALK_H_

#include <string>
#include <string_view>

#include "failure/failure.h"
#include "platform/disk.h"

// Whose links a walk follows: only the run's user's and root's. Anyone
// else's link could lead the run to a file of their choosing. This holds
// for the directory's owner too, who may put any link in their directory.
struct LinkRule {
  unsigned user = 0;
  bool follows(unsigned owner) const { return owner == user || owner == 0; }
};

// Where a walk ended. It holds the directory of the last name and its
// status, and the name as found there, or as written when nothing has it.
// When the name exists, it also holds a handle on it and its status. The
// handle is never on a link, because links are followed.
struct WalkEnd {
  FileHandle directory;
  FileStatus directoryStatus;
  std::string name;
  std::string path;           // the resolved host path, for the operator
  std::string directoryPath;  // the directory's resolved host path
  FileHandle file;
  FileStatus status;
  bool exists() const { return file.isOpen(); }
};

// Walks a DOS path. A path that breaks the name rules is a "Bad file name".
// A missing directory on the way is "Path not found". The last part need
// not exist.
Refusal walkDosPath(Disk& disk, std::string_view dosPath, const LinkRule& rule,
                    WalkEnd* end);

// Names the path `walked` from the root. `start` is the host path of the
// directory the walk started in. A walk that climbed above its start gives
// a path that begins with "..". Every part is a directory walked through,
// so ".." drops the part before it. An absolute path, or one from an
// unknown start, stays as it is.
std::string pathFromRoot(const std::string& start, const std::string& walked);

// Walks a host path. Only '/' separates parts, and names match exactly.
Refusal walkHostPath(Disk& disk, const std::string& hostPath,
                     const LinkRule& rule, WalkEnd* end);

#endif  // ORVALMERE_DOS_WALK_H_
