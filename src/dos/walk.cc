#include "dos/walk.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/refusal.h"

// How a path is walked. The parts still to take wait in the walker, the
// next at the back. Each step opens the next part from the handle of the
// directory reached, never following anything, and looks at what it found:
// a directory becomes the one reached, a link puts the parts of its text in
// front of the rest (from "/" when the text is absolute), and the last part
// ends the walk, whether it is there or not. A part of a DOS path matches a
// name of any case, and the directory is read to see that only one does.
// What a step finds is used only when whoever may have put it there is
// trusted (checkPlacement, followLink), and ".." must lead back the way the
// walk came (checkClimb).

namespace {

constexpr int kMaxLinks = 40;

// Why a link of anyone else is refused, and what that means for a board.
constexpr char kOnlyTrustedLinks[] =
    ": only the run's own links and root's are followed, so a layout that "
    "needs another user's link is refused";

constexpr char kHardLinkRule[] =
    " links): a file with more than one name is used only from a directory "
    "that no one but its owner may write, when the file is that owner's or "
    "the owner is the run's user or root, as anyone who may write a "
    "directory can put there a second name of someone else's file";

constexpr char kLookalikeRule[] =
    " beside it differs only in case: MS-DOS cannot hold both names, so "
    "neither is taken for the board's";

constexpr char kProcLink[] =
    "a link on a proc file system, which is never followed: its owner says "
    "nothing about who chose where it leads";

constexpr unsigned kWritableByOthers = 0022;

// Who may write a directory besides its owner. An ACL entry that lets
// anyone else write it shows in the group bits, which then hold its mask.
bool othersMayWrite(const FileStatus& directory) {
  return (directory.mode & kWritableByOthers) != 0;
}

// Whether a second name of `file` in `directory` can only have been put
// there by someone trusted with it: the directory's owner alone may write
// the directory, and the file is theirs, or they are the run's user or
// root. A directory cannot have a second name.
bool isTrustedHardLink(const FileStatus& file, const FileStatus& directory,
                       unsigned user) {
  if (file.isDirectory || file.links <= 1) return true;
  if (othersMayWrite(directory)) return false;
  return file.uid == directory.uid || directory.uid == user ||
         directory.uid == 0;
}

// Whether a name may have another of another case in the same directory.
bool hasLetters(const std::string& name) {
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// The names of a directory that match one part without regard to case: the
// first two in byte order, and how many there are. Nothing more is held,
// whatever the directory's size.
struct Matches {
  std::string first;
  std::string second;
  int count = 0;

  void add(std::string_view name) {
    ++count;
    if (count == 1 || name < first) {
      second = std::move(first);
      first = std::string(name);
    } else if (count == 2 || name < second) {
      second = std::string(name);
    }
  }
};

// A part still to walk; `folded` when it may match a name of another case.
struct Part {
  std::string name;
  bool folded;
};

// The directories walked through from the start to the one reached, each
// inside the one before: the host path, for the operator, and what ".."
// must lead back to. Every part is a real directory, so that ".." simply
// drops the last one.
class ResolvedPath {
 public:
  void restart(bool absolute, const FileIdentity& start) {
    absolute_ = absolute;
    start_ = start;
    parts_.clear();
  }
  void enter(const std::string& name, const FileIdentity& identity) {
    if (name == ".") return;
    if (name == ".." && climbsBack()) {
      parts_.pop_back();
    } else if (name != ".." || !absolute_) {
      parts_.push_back({name, identity});
    }
  }
  // Whether ".." leads back to a directory walked through: not from the
  // start, nor from above it.
  bool climbsBack() const {
    return !parts_.empty() && parts_.back().name != "..";
  }
  // The directory walked through before the one reached.
  const FileIdentity& previous() const {
    return parts_.size() < 2 ? start_ : parts_[parts_.size() - 2].identity;
  }
  std::string text() const {
    std::string text = absolute_ ? "/" : "";
    for (const Directory& part : parts_) {
      if (!text.empty() && text.back() != '/') text += '/';
      text += part.name;
    }
    return text.empty() ? "." : text;
  }
  std::string with(const std::string& name) const {
    ResolvedPath path = *this;
    path.enter(name, {});
    return path.text();
  }

 private:
  struct Directory {
    std::string name;
    FileIdentity identity;
  };
  bool absolute_ = false;
  FileIdentity start_;
  std::vector<Directory> parts_;
};

// What one step did: the walk goes on (into a directory, or through a
// link, and parts are left either way), or it ended there, or it was
// refused.
struct Stepped {
  enum Kind { kGoesOn, kEnded, kRefused };
  Kind kind = kGoesOn;
  WalkEnd end;      // when it ended
  Refusal refusal;  // when it was refused

  static Stepped refused(Refused refusal) {
    Stepped stepped;
    stepped.kind = kRefused;
    stepped.refusal = std::move(refusal);
    return stepped;
  }
};

// The state of one walk: where it stands (the directory reached, its
// status and the way there), what is left, and how many links it followed.
class Walker {
 public:
  Walker(Disk& disk, const LinkRule& rule) : disk_(disk), rule_(rule) {}

  // Starts at the current directory, or at "/".
  Refusal start(bool absolute);
  // Starts at the root of a drive, ./dosdevices/x: or X:.
  Refusal startAtDrive(char drive, bool absolute);
  // Walks `parts` in order; an empty list names the start itself.
  Refusal walk(std::vector<Part> parts, WalkEnd* end);

 private:
  Refusal enterDriveRoot(char letter, bool* found);
  Stepped step(const Part& part);
  // The walk ends at `name` in the directory reached.
  Stepped endAt(const std::string& name, const std::string& path,
                FileHandle file, const FileStatus& status);
  Refusal openPart(const Part& part, std::string* name, int* fd);
  Refusal matchName(const std::string& part, std::string* name, int* unread);
  Refusal checkPlacement(const std::string& name, const std::string& path,
                         const FileStatus& status) const;
  Refusal followLink(const FileHandle& link, const FileStatus& status,
                     const std::string& path);
  Refusal checkClimb(const std::string& name, const FileStatus& status) const;

  Disk& disk_;
  LinkRule rule_;
  FileHandle directory_;
  FileStatus directoryStatus_;  // of directory_
  ResolvedPath path_;
  std::vector<Part> left_;  // the next at the back
  int links_ = 0;
};

Refusal Walker::start(bool absolute) {
  const char* root = absolute ? "/" : ".";
  const int fd = disk_.openAt(kCurrentDirectory, root, OpenFor::kHandle, 0);
  if (fd < 0) return refusalAt(root, fd);
  directory_ = FileHandle(disk_, fd);
  FileStatus status;
  if (int err = disk_.status(fd, &status)) {
    return refusalAt(root, err);
  }
  directoryStatus_ = status;
  path_.restart(absolute, status.identity);
  return std::nullopt;
}

Refusal Walker::walk(std::vector<Part> parts, WalkEnd* end) {
  if (parts.empty()) parts.push_back({".", false});
  left_.assign(parts.rbegin(), parts.rend());
  // A step goes on only with parts left: past the last part there is no
  // directory to enter, and a link leaves at least one part of its own.
  Stepped stepped;
  do {
    const Part part = std::move(left_.back());
    left_.pop_back();
    stepped = step(part);
  } while (stepped.kind == Stepped::kGoesOn);
  if (stepped.kind == Stepped::kRefused) return stepped.refusal;
  *end = std::move(stepped.end);
  return std::nullopt;
}

// One part: into a directory, through a link, or to the end of the walk.
Stepped Walker::step(const Part& part) {
  const bool last = left_.empty();
  std::string name;
  int fd = -1;
  if (Refusal refusal = openPart(part, &name, &fd)) {
    return Stepped::refused(*refusal);
  }
  const std::string path = path_.with(name);
  if (fd < 0) {
    if (last) return endAt(name, path, FileHandle(), FileStatus());
    return Stepped::refused(
        Refused(FailureCode::kPathNotFound, {path, std::strerror(ENOENT)}));
  }
  FileHandle handle(disk_, fd);
  FileStatus status;
  if (int err = disk_.status(fd, &status)) {
    return Stepped::refused(refusalAt(path, err));
  }
  Refusal refusal = checkPlacement(name, path, status);
  if (!refusal && status.isLink) {
    refusal = followLink(handle, status, path);
    if (!refusal) return Stepped();
  }
  if (!refusal) refusal = checkClimb(name, status);
  if (refusal) return Stepped::refused(*refusal);
  if (last) return endAt(name, path, std::move(handle), status);
  if (!status.isDirectory) {
    return Stepped::refused(refusalAt(path, -ENOTDIR));
  }
  directory_ = std::move(handle);
  directoryStatus_ = status;
  path_.enter(name, status.identity);
  return Stepped();
}

// ".." must lead back to the directory the walk came through: one moved
// elsewhere meanwhile (by whoever may write the directory that held it)
// would lead the walk up another tree, out of any folder it was named in.
// From the start itself, ".." is the host's parent, as it stands.
Refusal Walker::checkClimb(const std::string& name,
                           const FileStatus& status) const {
  if (name != ".." || !path_.climbsBack()) return std::nullopt;
  if (status.identity == path_.previous()) return std::nullopt;
  return Refused(FailureCode::kPathNotFound,
                 {path_.text(), "moved during the run"});
}

Stepped Walker::endAt(const std::string& name, const std::string& path,
                      FileHandle file, const FileStatus& status) {
  Stepped stepped;
  stepped.kind = Stepped::kEnded;
  stepped.end.name = name;
  stepped.end.path = path;
  stepped.end.directoryPath = path_.text();
  stepped.end.directory = std::move(directory_);
  stepped.end.file = std::move(file);
  stepped.end.status = status;
  return stepped;
}

// Whether what was found may be used, given who may have put it where it
// was found. "." and ".." are no entries anyone put there.
Refusal Walker::checkPlacement(const std::string& name, const std::string& path,
                               const FileStatus& status) const {
  if (name == "." || name == "..") return std::nullopt;
  if (!isTrustedHardLink(status, directoryStatus_, rule_.user)) {
    return Refused(FailureCode::kPathFileAccessError,
                   {path, "a file of uid " + std::to_string(status.uid) +
                              " in a directory of uid " +
                              std::to_string(directoryStatus_.uid) + " (" +
                              std::to_string(status.links) + kHardLinkRule});
  }
  // A link answers to the stricter rule of whose links are followed.
  if (!status.isLink && status.uid != 0 &&
      isOthersInSharedDirectory(status, directoryStatus_, rule_.user)) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {path, std::string(status.isDirectory ? "a directory" : "a file") +
                   " of another user (uid " + std::to_string(status.uid) +
                   ") in a sticky directory that others may write"});
  }
  return std::nullopt;
}

// A handle on the part (fd stays -1 when nothing has its name) and the
// name it was found under; a part of the DOS path that matches nothing
// takes the name MS-DOS would make.
Refusal Walker::openPart(const Part& part, std::string* name, int* fd) {
  *name = part.name;
  int unread = 0;
  if (part.folded && hasLetters(part.name)) {
    if (Refusal refusal = matchName(part.name, name, &unread)) return refusal;
  }
  *fd = disk_.openAt(directory_.fd(), *name, OpenFor::kHandle, 0);
  if (*fd == -ENOENT && unread != 0) {
    return refusalAt(path_.text(), unread);
  }
  if (*fd == -ENOENT) {
    *fd = -1;
    return std::nullopt;
  }
  if (*fd < 0) return refusalAt(path_.with(*name), *fd);
  return std::nullopt;
}

// The one entry that matches `part` without regard to case, or the name
// MS-DOS would make when none does. Two are a refusal: MS-DOS cannot hold
// both, and neither can be known to be the board's. A directory the run
// may not read leaves the name as written, which only an exact match can
// have (`unread` says why the others could not be seen).
Refusal Walker::matchName(const std::string& part, std::string* name,
                          int* unread) {
  Matches matches;
  const int err =
      disk_.readDirectory(directory_.fd(), [&](std::string_view entry) {
        if (sameNameIgnoringCase(entry, part)) matches.add(entry);
      });
  if (err == -EACCES) {
    *unread = err;
    return std::nullopt;
  }
  // Gone since it was opened: the part is not there either.
  if (err != 0 && err != -ENOENT && err != -ENOTDIR) {
    return refusalAt(path_.text(), err);
  }
  if (matches.count > 1) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {path_.with(matches.first), matches.second + kLookalikeRule});
  }
  *name = matches.count == 1 ? matches.first : newDosName(part);
  return std::nullopt;
}

// Puts the parts of the link's text in front of the rest, once the rule
// allows the link; an absolute one starts again from "/". A text ending in
// a slash names a directory: a "." after its last part says so.
Refusal Walker::followLink(const FileHandle& link, const FileStatus& status,
                           const std::string& path) {
  FileSystem kind = FileSystem::kOther;
  if (int err = disk_.fileSystemOf(link.fd(), &kind)) {
    return refusalAt(path, err);
  }
  if (kind == FileSystem::kProc) {
    return Refused(FailureCode::kPathFileAccessError, {path, kProcLink});
  }
  if (!rule_.follows(status.uid)) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {path, "a link of " + describeUser(status.uid) + kOnlyTrustedLinks});
  }
  if (++links_ > kMaxLinks) return refusalAt(path, -ELOOP);
  std::string text;
  if (int err = disk_.readLinkAt(link.fd(), "", &text)) {
    return refusalAt(path, err);
  }
  if (text.empty()) return refusalAt(path, -ENOENT);
  if (text[0] == '/') {
    if (Refusal refusal = start(true)) return refusal;
  }
  if (text.back() == '/') left_.push_back({".", false});
  const std::vector<std::string_view> parts = splitAtAny(text, "/");
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    left_.push_back({std::string(*it), false});
  }
  return std::nullopt;
}

template <typename Names>
std::vector<Part> partsOf(const Names& names, bool folded = false) {
  std::vector<Part> parts;
  for (const auto& name : names) parts.push_back({std::string(name), folded});
  return parts;
}

// Whether a refusal says only that something is not there.
bool isMissing(const Refused& refusal) {
  return refusal == FailureCode::kPathNotFound ||
         refusal == FailureCode::kFileNotFound;
}

// The root of a drive, ./dosdevices/x: (lower case first), as the walk's
// start; "Path not found" or "Device unavailable" when there is none.
// dosdevices is walked once: "." at its end is a second handle on it, from
// which the other case of the letter is tried.
Refusal Walker::startAtDrive(char drive, bool absolute) {
  const char lower = static_cast<char>(drive - 'A' + 'a');
  WalkEnd devices;
  Refusal refusal = start(false);
  if (!refusal) {
    refusal =
        walk(partsOf(std::vector<std::string>{"dosdevices", "."}), &devices);
  }
  FileHandle handles[] = {std::move(devices.directory),
                          std::move(devices.file)};
  const ResolvedPath devicesPath = path_;
  const int devicesLinks = links_;
  for (int i = 0; i < 2 && !refusal && handles[i].isOpen(); ++i) {
    directory_ = std::move(handles[i]);
    directoryStatus_ = devices.status;
    path_ = devicesPath;
    links_ = devicesLinks;
    bool found = false;
    refusal = enterDriveRoot(i == 0 ? lower : drive, &found);
    if (found) return std::nullopt;
  }
  if (refusal && !isMissing(*refusal)) return refusal;
  return Refused(
      absolute ? FailureCode::kPathNotFound : FailureCode::kDeviceUnavailable,
      {std::string("dosdevices/") + lower + ":",
       std::string("no drive ") + drive + ": in dosdevices/"});
}

// From dosdevices to the root of the drive entry `letter`:, `found` when it
// is there. A part missing on the way is no refusal: the drive is not there.
Refusal Walker::enterDriveRoot(char letter, bool* found) {
  WalkEnd root;
  Refusal refusal =
      walk(partsOf(std::vector<std::string>{std::string(1, letter) + ":", "."}),
           &root);
  if (refusal) return isMissing(*refusal) ? std::nullopt : refusal;
  if (!root.exists()) return std::nullopt;
  directory_ = std::move(root.directory);
  directoryStatus_ = root.status;
  links_ = 0;  // the path counts its own links from the root
  *found = true;
  return std::nullopt;
}

}  // namespace

bool isOthersInSharedDirectory(const FileStatus& file,
                               const FileStatus& directory, unsigned user) {
  constexpr unsigned kSticky = 01000;
  const bool shared =
      (directory.mode & kSticky) != 0 && othersMayWrite(directory);
  return shared && file.uid != user && file.uid != directory.uid;
}

Refusal walkDosPath(Disk& disk, std::string_view dosPath, const LinkRule& rule,
                    WalkEnd* end) {
  // A name's padding goes first; a bad name is shown as written, being no
  // host path.
  const std::string held = dosPathWithoutPadding(dosPath);
  if (!isValidDosFileName(held)) {
    return Refused(FailureCode::kBadFileName,
                   {"", std::string(dosPath) + ": not a name MS-DOS allows"});
  }
  const DosPathParts split = splitDosPath(held);
  Walker walker(disk, rule);
  Refusal refusal = split.drive != 0
                        ? walker.startAtDrive(split.drive, split.absolute)
                        : walker.start(split.absolute);
  if (refusal) return refusal;
  return walker.walk(partsOf(split.parts, true), end);
}

std::string pathFromRoot(const std::string& start, const std::string& walked) {
  if (start.empty() || walked.empty() || walked[0] == '/') return walked;
  std::string path = start;
  for (std::string_view part : splitAtAny(walked, "/")) {
    if (part == "..") {
      const std::size_t slash = path.rfind('/');
      path.erase(slash == 0 ? 1 : slash);
    } else if (part != ".") {
      if (path.back() != '/') path += '/';
      path += part;
    }
  }
  return path;
}

Refusal walkHostPath(Disk& disk, const std::string& hostPath,
                     const LinkRule& rule, WalkEnd* end) {
  Walker walker(disk, rule);
  const bool absolute = !hostPath.empty() && hostPath[0] == '/';
  if (Refusal refusal = walker.start(absolute)) return refusal;
  return walker.walk(partsOf(splitAtAny(hostPath, "/"), false), end);
}
