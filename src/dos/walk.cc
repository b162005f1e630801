#include "dos/walk.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "dos/dos_path.h"
#include "dos/refusal.h"

namespace {

constexpr int kMaxLinks = 40;

// Why a link of anyone else is refused, and what that means for a board.
constexpr char kOnlyTrustedLinks[] =
    ": only the run's own links and root's are followed, so a layout that "
    "needs another user's link is refused";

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

class Walker {
 public:
  Walker(Disk& disk, const LinkRule& rule, FailureCode otherwise)
      : disk_(disk), rule_(rule), otherwise_(otherwise) {}

  // Starts at the current directory, or at "/".
  Refusal start(bool absolute);
  // Starts where another walk ended, in the directory that holds its last
  // name.
  void startAt(Walker& other, WalkEnd&& end);
  // Walks `parts` in order; an empty list names the start itself.
  Refusal walk(std::vector<Part> parts, WalkEnd* end);

 private:
  Refusal step(const Part& part, bool last, std::vector<Part>* pending,
               WalkEnd* end, bool* done);
  // The walk ends at `name` in the directory reached.
  void endAt(const std::string& name, const std::string& path, WalkEnd* end);
  Refusal openPart(const Part& part, std::string* name, int* fd);
  Refusal matchName(const std::string& part, std::string* name, bool* found);
  Refusal followLink(const FileHandle& link, const FileStatus& status,
                     const std::string& path, std::vector<Part>* pending);
  Refusal checkClimb(const std::string& name, const FileStatus& status) const;

  Disk& disk_;
  LinkRule rule_;
  FailureCode otherwise_;
  FileHandle directory_;
  ResolvedPath path_;
  int links_ = 0;
};

Refusal Walker::start(bool absolute) {
  const char* root = absolute ? "/" : ".";
  const int fd = disk_.openAt(kCurrentDirectory, root, OpenFor::kHandle, 0);
  if (fd < 0) return refusalAt(root, -fd, otherwise_);
  directory_ = FileHandle(disk_, fd);
  FileStatus status;
  if (int err = disk_.status(fd, &status)) {
    return refusalAt(root, -err, otherwise_);
  }
  path_.restart(absolute, status.identity);
  return std::nullopt;
}

void Walker::startAt(Walker& other, WalkEnd&& end) {
  directory_ = std::move(end.directory);
  path_ = other.path_;
}

Refusal Walker::walk(std::vector<Part> parts, WalkEnd* end) {
  if (parts.empty()) parts.push_back({".", false});
  // Taken from the back, so that a link's parts can go in front of the rest.
  std::vector<Part> pending(parts.rbegin(), parts.rend());
  while (!pending.empty()) {
    const Part part = std::move(pending.back());
    pending.pop_back();
    bool done = false;
    if (Refusal refusal = step(part, pending.empty(), &pending, end, &done)) {
      return refusal;
    }
    if (done) return std::nullopt;
  }
  return Refused(FailureCode::kInternalError, {path_.text(), "no last part"});
}

// One part: into a directory, through a link, or to the end of the walk.
Refusal Walker::step(const Part& part, bool last, std::vector<Part>* pending,
                     WalkEnd* end, bool* done) {
  std::string name;
  int fd = -1;
  if (Refusal refusal = openPart(part, &name, &fd)) return refusal;
  const std::string path = path_.with(name);
  if (fd < 0) {
    if (!last) {
      return Refused(FailureCode::kPathNotFound, {path, std::strerror(ENOENT)});
    }
    endAt(name, path, end);
    *done = true;
    return std::nullopt;
  }
  FileHandle handle(disk_, fd);
  FileStatus status;
  if (int err = disk_.status(fd, &status)) {
    return refusalAt(path, -err, otherwise_);
  }
  if (status.isLink) return followLink(handle, status, path, pending);
  if (Refusal refusal = checkClimb(name, status)) return refusal;
  if (last) {
    end->status = status;
    end->file = std::move(handle);
    endAt(name, path, end);
    *done = true;
  } else if (!status.isDirectory) {
    return refusalAt(path, ENOTDIR, otherwise_);
  } else {
    directory_ = std::move(handle);
    path_.enter(name, status.identity);
  }
  return std::nullopt;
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

void Walker::endAt(const std::string& name, const std::string& path,
                   WalkEnd* end) {
  end->name = name;
  end->path = path;
  end->directoryPath = path_.text();
  end->directory = std::move(directory_);
}

// A handle on the part (fd stays -1 when nothing has its name) and the
// name it was found under; a part of the DOS path that matches nothing
// takes the name MS-DOS would make.
Refusal Walker::openPart(const Part& part, std::string* name, int* fd) {
  *name = part.name;
  *fd = disk_.openAt(directory_.fd(), *name, OpenFor::kHandle, 0);
  if (*fd == -ENOENT && part.folded) {
    bool found = false;
    if (Refusal refusal = matchName(part.name, name, &found)) return refusal;
    if (found) {
      *fd = disk_.openAt(directory_.fd(), *name, OpenFor::kHandle, 0);
    } else {
      *name = newDosName(part.name);
    }
  }
  if (*fd == -ENOENT) {
    *fd = -1;
    return std::nullopt;
  }
  if (*fd < 0) return refusalAt(path_.with(*name), -*fd, otherwise_);
  return std::nullopt;
}

// The entry that differs from `part` only in case (the first in byte
// order). A directory that cannot be listed is a refusal: taking the name
// as written then could miss the file that is there, or make a second one
// beside it.
Refusal Walker::matchName(const std::string& part, std::string* name,
                          bool* found) {
  std::vector<std::string> names;
  if (int err = disk_.listDirectory(directory_.fd(), &names)) {
    // Gone since it was opened: the part is not there either.
    if (err == -ENOENT || err == -ENOTDIR) return std::nullopt;
    return refusalAt(path_.text(), -err, otherwise_);
  }
  const std::string* best = nullptr;
  for (const std::string& entry : names) {
    if (sameNameIgnoringCase(entry, part) &&
        (best == nullptr || entry < *best)) {
      best = &entry;
    }
  }
  *found = best != nullptr;
  if (best) *name = *best;
  return std::nullopt;
}

// Puts the parts of the link's text in front of the rest, once the rule
// allows the link; an absolute one starts again from "/". A text ending in
// a slash names a directory: a "." after its last part says so.
Refusal Walker::followLink(const FileHandle& link, const FileStatus& status,
                           const std::string& path,
                           std::vector<Part>* pending) {
  if (!rule_.follows(status.uid)) {
    return Refused(
        FailureCode::kPathFileAccessError,
        {path, "a link of " + describeUser(status.uid) + kOnlyTrustedLinks});
  }
  if (++links_ > kMaxLinks) return refusalAt(path, ELOOP, otherwise_);
  std::string text;
  if (int err = disk_.readLinkAt(link.fd(), "", &text)) {
    return refusalAt(path, -err, otherwise_);
  }
  if (text.empty()) return refusalAt(path, ENOENT, otherwise_);
  if (text[0] == '/') {
    if (Refusal refusal = start(true)) return refusal;
  }
  if (text.back() == '/') pending->push_back({".", false});
  const std::vector<std::string_view> parts = splitAtAny(text, "/");
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    pending->push_back({std::string(*it), false});
  }
  return std::nullopt;
}

template <typename Names>
std::vector<Part> partsOf(const Names& names, bool folded) {
  std::vector<Part> parts;
  for (const auto& name : names) parts.push_back({std::string(name), folded});
  return parts;
}

// The root of a drive, ./dosdevices/x: (lower case first), as the walk's
// start; "Path not found" or "Device unavailable" when there is none.
Refusal startAtDrive(Walker& walker, Disk& disk, const LinkRule& rule,
                     FailureCode otherwise, char drive, bool absolute) {
  const char lower = static_cast<char>(drive - 'A' + 'a');
  for (char letter : {lower, drive}) {
    const std::string entry = std::string(1, letter) + ":";
    Walker toDrive(disk, rule, otherwise);
    WalkEnd root;
    Refusal refusal = toDrive.start(false);
    if (!refusal) {
      refusal = toDrive.walk(
          partsOf(std::vector<std::string>{"dosdevices", entry, "."}, false),
          &root);
    }
    if (refusal && *refusal != FailureCode::kPathNotFound &&
        *refusal != FailureCode::kFileNotFound) {
      return refusal;
    }
    if (!refusal && root.exists()) {
      walker.startAt(toDrive, std::move(root));
      return std::nullopt;
    }
  }
  return Refused(
      absolute ? FailureCode::kPathNotFound : FailureCode::kDeviceUnavailable,
      {std::string("dosdevices/") + lower + ":",
       std::string("no drive ") + drive + ": in dosdevices/"});
}

}  // namespace

Refusal walkDosPath(Disk& disk, std::string_view dosPath, const LinkRule& rule,
                    FailureCode otherwise, WalkEnd* end) {
  // A name's padding goes first; a bad name is shown as written, being no
  // host path.
  const std::string held = dosPathWithoutPadding(dosPath);
  if (!isValidDosFileName(held)) {
    return Refused(FailureCode::kBadFileName,
                   {"", std::string(dosPath) + ": not a name MS-DOS allows"});
  }
  const DosPathParts split = splitDosPath(held);
  Walker walker(disk, rule, otherwise);
  Refusal refusal = split.drive != 0
                        ? startAtDrive(walker, disk, rule, otherwise,
                                       split.drive, split.absolute)
                        : walker.start(split.absolute);
  if (refusal) return refusal;
  return walker.walk(partsOf(split.parts, true), end);
}

Refusal walkHostPath(Disk& disk, const std::string& hostPath,
                     const LinkRule& rule, WalkEnd* end) {
  Walker walker(disk, rule, FailureCode::kPathFileAccessError);
  const bool absolute = !hostPath.empty() && hostPath[0] == '/';
  if (Refusal refusal = walker.start(absolute)) return refusal;
  return walker.walk(partsOf(splitAtAny(hostPath, "/"), false), end);
}
