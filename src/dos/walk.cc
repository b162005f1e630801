#include "dos/walk.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/placement.h"
#include "dos/refusal.h"

// How a path is walked. The Walker holds the parts left to walk, the next
// at the back, and takes them in one loop. A start opens "." or "/" and
// makes it the directory reached. Each other step opens the next part from
// the handle of the directory reached, and never follows anything. A
// directory found becomes the directory reached. A link puts the parts of
// its text in front of the rest, after a start at "/" when the text is
// absolute. The last part ends the walk, whether it exists or not. A part
// of a DOS path matches a name of any case, and the directory is read to
// check that only one name matches. A path on drive X starts with the
// parts dosdevices, x: and the drive's root. Where anything on the way from
// x: to a directory is missing, the walk goes back to dosdevices and tries
// X: (missedDrive). What a step finds is used only when whoever may have
// put it there is trusted (checkPlacement, checkLink). A ".." must lead
// back the way the walk came (checkClimb).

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

// A part left to walk, by how it is taken: a start at "." or "/", a name
// as it stands, a DOS path's name in any case, a drive's letter in
// dosdevices ("x:", then "X:"), or the "." that is the drive's root.
struct Part {
  enum Kind { kStart, kExact, kFolded, kDrive, kDriveRoot };
  std::string name;
  Kind kind = kExact;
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

// True when a refusal says only that something is not there.
bool isMissing(const Refused& refusal) {
  return refusal == FailureCode::kPathNotFound ||
         refusal == FailureCode::kFileNotFound;
}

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
  static Stepped unless(Refusal refusal) {
    return refusal ? refused(std::move(*refusal)) : Stepped();
  }
};

// The way to a drive's root, while the walk is on it. It keeps a second
// handle on dosdevices and the walk's state there, from which the upper
// case of the letter is tried when the lower case leads nowhere.
struct DriveWay {
  // The letter in upper case. It is 0 when the path has no drive, and once
  // the drive's root is reached.
  char letter = 0;
  bool absolute = false;  // of the DOS path: "D:\X", not "D:X"
  FileHandle devices;
  FileStatus devicesStatus;
  ResolvedPath path;
  int links = 0;
  std::size_t left = 0;  // the parts left after the letter
};

// The state of one walk: the directory reached, its status and the way
// there, the parts left, and how many links it followed.
class Walker {
 public:
  // `drive` is the DOS path's drive letter in upper case, or 0 for none.
  Walker(Disk& disk, const LinkRule& rule, char drive = 0,
         bool absolute = false)
      : disk_(disk), rule_(rule) {
    drive_.letter = drive;
    drive_.absolute = absolute;
  }

  // Walks `parts` in order. The first is a start.
  Refusal walk(std::vector<Part> parts, WalkEnd* end);

 private:
  Stepped step(const Part& part);
  Refusal start(bool absolute);
  Stepped stepInto(const Part& part);
  Refusal keepDevices();
  void reachDriveRoot();
  Stepped missedDrive();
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
  DriveWay drive_;
};

// The one loop of the walk. It takes the parts one at a time, the next
// from the back of left_, until one ends the walk or is refused. A step
// goes on only with parts left: a start and a drive's root are followed by
// the path's parts, the last part enters no directory, and a link leaves
// at least one part of its own.
Refusal Walker::walk(std::vector<Part> parts, WalkEnd* end) {
  left_.assign(parts.rbegin(), parts.rend());
  Stepped stepped;
  do {
    const Part part = std::move(left_.back());
    left_.pop_back();
    stepped = step(part);
    if (stepped.kind == Stepped::kRefused && drive_.letter != 0 &&
        isMissing(*stepped.refusal)) {
      stepped = missedDrive();
    }
  } while (stepped.kind == Stepped::kGoesOn);
  if (stepped.kind == Stepped::kRefused) return stepped.refusal;
  *end = std::move(stepped.end);
  return std::nullopt;
}

// One part, by its kind. A drive's letter keeps the way back to
// dosdevices first, and its root ends the way to the drive.
Stepped Walker::step(const Part& part) {
  if (part.kind == Part::kStart) {
    return Stepped::unless(start(part.name == "/"));
  }
  if (part.kind == Part::kDrive) {
    if (Refusal refusal = keepDevices()) return Stepped::refused(*refusal);
  }
  Stepped stepped = stepInto(part);
  if (part.kind == Part::kDriveRoot && stepped.kind == Stepped::kGoesOn) {
    reachDriveRoot();
  }
  return stepped;
}

// Starts again at the current directory, or at "/".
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

// One name: into a directory, through a link, or to the end of the walk.
Stepped Walker::stepInto(const Part& part) {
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

// In dosdevices, before the lower case of the letter: a second handle on
// it, and the walk's state there. Both cases are judged by its status.
Refusal Walker::keepDevices() {
  const int fd = disk_.openAt(directory_.fd(), ".", OpenFor::kHandle, 0);
  if (fd < 0) return refusalAt(path_.text(), fd);
  drive_.devices = FileHandle(disk_, fd);
  if (int err = disk_.status(fd, &drive_.devicesStatus)) {
    return refusalAt(path_.text(), err);
  }
  directoryStatus_ = drive_.devicesStatus;
  drive_.path = path_;
  drive_.links = links_;
  drive_.left = left_.size();
  return std::nullopt;
}

// The drive's root is reached. The path's own links are counted from here.
void Walker::reachDriveRoot() {
  drive_ = DriveWay();
  links_ = 0;
}

// Something missing on the way to the drive's root only means the drive
// is not there by that name. After the lower case, the upper is tried from
// dosdevices as it was, with the lower case's links and the parts of their
// text dropped. After the upper case, or before dosdevices was reached,
// the drive is missing: "Path not found" or "Device unavailable".
Stepped Walker::missedDrive() {
  const char lower = static_cast<char>(drive_.letter - 'A' + 'a');
  if (drive_.devices.isOpen()) {
    directory_ = std::move(drive_.devices);
    directoryStatus_ = drive_.devicesStatus;
    path_ = drive_.path;
    links_ = drive_.links;
    left_.resize(drive_.left);
    left_.push_back({std::string(1, drive_.letter) + ":", Part::kExact});
    return Stepped();
  }
  return Stepped::refused(
      Refused(drive_.absolute ? FailureCode::kPathNotFound
                              : FailureCode::kDeviceUnavailable,
              {std::string("dosdevices/") + lower + ":",
               std::string("no drive ") + drive_.letter + ": in dosdevices/"}));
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
  if (part.kind == Part::kFolded && hasLetters(part.name)) {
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
  if (text.back() == '/') left_.push_back({".", Part::kExact});
  const std::vector<std::string_view> parts = splitAtAny(text, "/");
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    left_.push_back({std::string(*it), Part::kExact});
  }
  if (text[0] == '/') left_.push_back({"/", Part::kStart});
  return std::nullopt;
}

// The parts of a path from `start`: the start, then each name of `names`
// taken as `kind`, or "." when there is none.
template <typename Names>
std::vector<Part> partsFrom(std::vector<Part> start, const Names& names,
                            Part::Kind kind) {
  std::vector<Part> parts = std::move(start);
  for (const auto& name : names) parts.push_back({std::string(name), kind});
  if (names.empty()) parts.push_back({".", Part::kExact});
  return parts;
}

// Where a DOS path starts: at "." or "/", or on drive X from dosdevices,
// its letter and its root.
std::vector<Part> startOf(const DosPathParts& split) {
  if (split.drive == 0) return {{split.absolute ? "/" : ".", Part::kStart}};
  const char lower = static_cast<char>(split.drive - 'A' + 'a');
  return {{".", Part::kStart},
          {"dosdevices", Part::kExact},
          {std::string(1, lower) + ":", Part::kDrive},
          {".", Part::kDriveRoot}};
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
  Walker walker(disk, rule, split.drive, split.absolute);
  return walker.walk(partsFrom(startOf(split), split.parts, Part::kFolded),
                     end);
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
  return walker.walk(partsFrom({{absolute ? "/" : ".", Part::kStart}},
                               splitAtAny(hostPath, "/"), Part::kExact),
                     end);
}
