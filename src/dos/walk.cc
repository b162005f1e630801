#include "dos/walk.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/placement.h"
#include "dos/refusal.h"

// How a path is walked. The Walker holds the parts left to walk, the next
// at the back. Each step opens the next part from the handle of the
// directory reached, and never follows anything. A directory found becomes
// the directory reached. A link puts the parts of its text in front of the
// rest, from "/" when the text is absolute. The last part ends the walk,
// whether it exists or not. A part of a DOS path matches a name of any
// case, and the directory is read to check that only one name matches.
// What a step finds is used only when whoever may have put it there is
// trusted (checkPlacement, checkLink). A ".." must lead back the way the
// walk came (checkClimb).

namespace {

constexpr int kMaxLinks = 40;

// Why another user's link is refused, and what that means for a board.
constexpr char kOnlyTrustedLinks[] =
    ": only the run's own links and root's are followed, so a layout that "
    "needs another user's link is refused";

constexpr char kHardLinkRule[] =
    " links): a file with more than one name is used only from a directory "
    "that no one but its owner may write, when the file is that owner's or "
    "the owner is the run's user or root, as anyone who may write a "
    "directory can put there a second name of someone else's file";

constexpr char kLinkPlacementRule[] =
    ": a link is followed only from a directory of root's or of the link's "
    "owner that no one else may write, as anyone who may write a directory "
    "can move there a link made by someone else";

constexpr char kLookalikeRule[] =
    " beside it differs only in case: MS-DOS cannot hold both names, so "
    "neither is taken for the board's";

constexpr char kProcLink[] =
    "a link on a proc file system, which is never followed: its owner says "
    "nothing about who chose where it leads";

// True when a name has letters, so another case of it may exist.
bool hasLetters(const std::string& name) {
  for (char c : name) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

// The names in a directory that match one part without regard to case. It
// keeps the first two in byte order and a count, so its size stays fixed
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

// A part left to walk. `folded` is true when it may match another case.
struct Part {
  std::string name;
  bool folded;
};

// The directories walked through from the start to the directory reached,
// each inside the one before. It gives the host path for the operator, and
// what ".." must lead back to. Every part is a real directory, so ".."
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
  // True when ".." leads back to a directory walked through. It does not
  // from the start, nor from above it.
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

// What one step did. The walk goes on into a directory or through a link,
// with parts left either way. Or the walk ended, or it was refused.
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

// The state of one walk: the directory reached, its status and the way
// there, the parts left, and how many links it followed.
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
  Refusal checkLink(const FileHandle& link, const FileStatus& status,
                    const std::string& path) const;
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
  // A step goes on only with parts left. The last part enters no directory,
  // and a link leaves at least one part of its own.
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

// ".." must lead back to the directory the walk came through. Whoever may
// write its parent could move that directory meanwhile. Then ".." would
// lead the walk up another tree, out of the folder it was named in. From
// the start itself, ".." is the host's parent as it stands.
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
  stepped.end.directoryStatus = directoryStatus_;
  stepped.end.file = std::move(file);
  stepped.end.status = status;
  return stepped;
}

// Refuses what was found unless whoever may have put it there is trusted.
// Nobody puts "." and ".." in a directory.
Refusal Walker::checkPlacement(const std::string& name, const std::string& path,
                               const FileStatus& status) const {
  if (name == "." || name == "..") return std::nullopt;
  if (!isTrustedHardLink(status, directoryStatus_, rule_.user)) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {path, "a file of " + describeUser(status.uid) + " in a directory of " +
                   describeUser(directoryStatus_.uid) + " (" +
                   std::to_string(status.links) + kHardLinkRule});
  }
  // A link is judged by the stricter rule of whose links are followed.
  if (status.isLink) return std::nullopt;
  return checkStickyPlacement(EntryUse::kRead, status, directoryStatus_,
                              rule_.user, path);
}

// Opens the part and gives the name it was found under. `fd` stays -1 when
// nothing has the name. A DOS part that matches nothing takes the name
// MS-DOS would make.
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

// Finds the entry that matches `part` without regard to case, or the name
// MS-DOS would make when none does. Two matches are refused, because MS-DOS
// cannot hold both and neither is known to be the board's. In a directory
// the run may not read, the name stays as written, so only an exact match
// is found. `unread` then says why the others could not be seen.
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
  // The directory is gone since it was opened, so the part is missing too.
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

// Refuses a link unless the rules allow it: it is not on a proc file
// system, it is the run's user's or root's, and it stands where only its
// owner or root can have put it.
Refusal Walker::checkLink(const FileHandle& link, const FileStatus& status,
                          const std::string& path) const {
  FileSystem kind = FileSystem::kOther;
  if (int err = disk_.fileSystemOf(link.fd(), &kind)) {
    return refusalAt(path, err);
  }
  if (kind == FileSystem::kProc) {
    return Refused(FailureCode::kPathFileAccessError, {path, kProcLink});
  }
  const std::string whose = "a link of " + describeUser(status.uid);
  if (!rule_.follows(status.uid)) {
    return Refused(FailureCode::kPathFileAccessError,
                   {path, whose + kOnlyTrustedLinks});
  }
  if (isTrustedLinkPlacement(status, directoryStatus_)) return std::nullopt;
  const char* open =
      othersMayWrite(directoryStatus_) ? " that others may write" : "";
  return Refused(FailureCode::kPathFileAccessError,
                 {path, whose + " in a directory of " +
                            describeUser(directoryStatus_.uid) + open +
                            kLinkPlacementRule});
}

// Puts the parts of the link's text in front of the rest, once checkLink
// allows the link. An absolute text starts again from "/". A text that ends
// in a slash names a directory, so a "." is put after its last part.
Refusal Walker::followLink(const FileHandle& link, const FileStatus& status,
                           const std::string& path) {
  if (Refusal refusal = checkLink(link, status, path)) return refusal;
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

// True when a refusal says only that something is not there.
bool isMissing(const Refused& refusal) {
  return refusal == FailureCode::kPathNotFound ||
         refusal == FailureCode::kFileNotFound;
}

// Starts the walk at the root of a drive, ./dosdevices/x:, trying the lower
// case first. A missing drive is "Path not found" or "Device unavailable".
// dosdevices is walked once. The "." at its end gives a second handle on
// it, from which the upper case is tried.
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

// Enters the root of drive entry `letter`: from dosdevices, and sets
// `found` when it exists. A missing part on the way is not refused. It only
// means the drive is not there.
Refusal Walker::enterDriveRoot(char letter, bool* found) {
  WalkEnd root;
  Refusal refusal =
      walk(partsOf(std::vector<std::string>{std::string(1, letter) + ":", "."}),
           &root);
  if (refusal) return isMissing(*refusal) ? std::nullopt : refusal;
  if (!root.exists()) return std::nullopt;
  directory_ = std::move(root.directory);
  directoryStatus_ = root.status;
  links_ = 0;  // the path's own links are counted from the root
  *found = true;
  return std::nullopt;
}

}  // namespace

Refusal walkDosPath(Disk& disk, std::string_view dosPath, const LinkRule& rule,
                    WalkEnd* end) {
  // The padding goes first. A bad name is shown as written, as it is not a
  // host path.
  const std::string held = dosPathWithoutPadding(dosPath);
  const std::string fault = dosNameFault(held);
  if (!fault.empty()) {
    return Refused(
        FailureCode::kBadFileName,
        {"", std::string(dosPath) + ": not a name MS-DOS allows: " + fault});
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
