#include "files/replacement_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "dos/placement.h"
#include "dos/refusal.h"
#include "files/acl.h"
#include "files/temporaries.h"

namespace {

constexpr int kMaxNameTries = 100;

// The mode a new file is made with, as touch makes one. The umask or the
// directory's default ACL narrows it.
constexpr unsigned kNewFileMode = 0666;

bool isMember(const RunUser& user, unsigned gid) {
  if (gid == user.gid) return true;
  for (unsigned group : user.groups) {
    if (group == gid) return true;
  }
  return false;
}

// True when the run's user may write the file by its mode bits alone. It
// serves a host that cannot say itself.
bool mayWriteByMode(const FileStatus& status, const RunUser& user) {
  if (user.uid == 0) return true;
  if (status.uid == user.uid) return (status.mode & 0200) != 0;
  if (isMember(user, status.gid)) return (status.mode & 0020) != 0;
  return (status.mode & 0002) != 0;
}

std::string plainReason(const FileStatus& status) {
  return status.isDirectory ? "a directory" : "not a plain file";
}

struct GuardWords {
  bool FileGuards::*flag;
  const char* words;
};

// The flags that keep a file from being replaced, or a new file in a
// directory from being put in place or removed again.
constexpr GuardWords kGuardWords[] = {
    {&FileGuards::immutable, "immutable (chattr +i)"},
    {&FileGuards::appendOnly, "append-only (chattr +a)"},
};

// The mode as ls shows it: rw-r--r--.
std::string modeLetters(unsigned mode) {
  constexpr char kLetters[] = "rwxrwxrwx";
  std::string letters;
  for (int bit = 0; bit < 9; ++bit) {
    letters += (mode & (0400u >> bit)) != 0 ? kLetters[bit] : '-';
  }
  return letters;
}

// The host's refusal to let the run's user write a file or a directory,
// with what decides it: the owner, the group and the mode.
Refused deniedToUser(const std::string& path, const FileStatus& status,
                     const RunUser& user, const char* what) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", status.mode & 07777u);
  return Refused::ofHost(
      -EACCES,
      {path, "Permission denied: it belongs to " + describeUser(status.uid) +
                 ", group " + describeGroup(status.gid) + ", mode " + mode +
                 " (" + modeLetters(status.mode) + "), and " +
                 describeUser(user.uid) + " may not " + what +
                 "; run as a user who may, or change that with "
                 "chown, chmod or setfacl"});
}

}  // namespace

Refusal ReplacementFile::create(const std::string& dosPath,
                                const std::vector<InputIdentity>& inputs) {
  if (Refusal refusal = find(dosPath, inputs)) return refusal;
  return createTemporary();
}

// The host is asked in place of making the new file, so nothing is made.
// The handles are let go again, whatever the answer.
Refusal ReplacementFile::check(const std::string& dosPath,
                               const std::vector<InputIdentity>& inputs) {
  Refusal refusal = find(dosPath, inputs);
  if (!refusal) refusal = mayMakeFileIn();
  targetExists_ = target_.isOpen();
  abandon();
  return refusal;
}

Refusal ReplacementFile::find(const std::string& dosPath,
                              const std::vector<InputIdentity>& inputs) {
  abandon();
  mayReplace_ = true;
  WalkEnd end;
  if (Refusal refusal =
          walkDosPath(disk_, dosPath, LinkRule{user_.uid}, &end)) {
    return refusal;
  }
  return takeTarget(std::move(end), inputs);
}

// The refusal the new file's creation would meet, worded as it would be.
Refusal ReplacementFile::mayMakeFileIn() {
  int err = disk_.mayWrite(directory_.fd());
  if (err == -ENOSYS) {
    err = mayWriteByMode(directoryStatus_, user_) ? 0 : -EACCES;
  }
  // Worded as the run's own create would be refused.
  if (err == -EACCES) {
    return deniedToUser(directoryPath_, directoryStatus_, user_,
                        "make a file in it");
  }
  if (err != 0) return refusalAt(directoryPath_, err);
  return std::nullopt;
}

Refusal ReplacementFile::createHostFile(const std::string& hostPath,
                                        bool mayReplace) {
  abandon();
  mayReplace_ = mayReplace;
  WalkEnd end;
  if (Refusal refusal =
          walkHostPath(disk_, hostPath, LinkRule{user_.uid}, &end)) {
    return refusal;
  }
  // Refused as the rename would refuse it if the file came meanwhile.
  if (end.exists() && !mayReplace) return refusalAt(end.path, -EEXIST);
  if (Refusal refusal = takeTarget(std::move(end), {})) return refusal;
  return createTemporary();
}

// Keeps where the walk ended, and the owner, mode and attributes the file
// there must keep. Refuses a directory whose flags would keep a new file
// from taking the target's place, or from being removed again.
Refusal ReplacementFile::takeTarget(WalkEnd&& end,
                                    const std::vector<InputIdentity>& inputs) {
  keepsTarget_ = false;
  attributes_.clear();
  notes_.clear();
  if (end.exists()) {
    // The status the walk judged the directory by, so every rule sees one.
    // It is not taken again for the rename. Only the directory's owner or
    // root can change its mode or owner meanwhile, and the host applies
    // the sticky bit again when the new file is renamed over the target.
    const FileStatus& directory = end.directoryStatus;
    if (Refusal refusal = mayTake(end, directory, inputs)) return refusal;
    if (Refusal refusal = takeWhatTheTargetHas(end, directory)) return refusal;
  }
  if (Refusal refusal = mayChange(end.directory.fd(), end.directoryPath,
                                  "directory, so no file in it can be "
                                  "replaced or removed")) {
    return refusal;
  }
  directory_ = std::move(end.directory);
  directoryStatus_ = end.directoryStatus;
  target_ = std::move(end.file);
  name_ = end.name;
  path_ = end.path;
  directoryPath_ = end.directoryPath;
  return std::nullopt;
}

// Refuses what may not be replaced. That is anything but a regular file,
// such as a directory, a device or a FIFO. It is also a file the run reads,
// even through a link or a second hard link, a file the run's user may not
// write, and in a sticky directory that others may write, a file that is
// neither the run's user's nor the directory owner's.
Refusal ReplacementFile::mayTake(const WalkEnd& end,
                                 const FileStatus& directory,
                                 const std::vector<InputIdentity>& inputs) {
  const FailureCode kRefused = FailureCode::kPathFileAccessError;
  if (!end.status.isRegular) {
    return Refused(kRefused, {end.path, plainReason(end.status)});
  }
  for (const InputIdentity& input : inputs) {
    if (end.status.identity == input.identity) {
      return Refused(kRefused,
                     {end.path, input.what + ", which the run reads"});
    }
  }
  if ((end.status.mode & 0222) == 0) {
    return Refused(kRefused, {end.path, "read-only"});
  }
  if (Refusal refusal = mayWrite(end)) return refusal;
  return checkStickyPlacement(EntryUse::kReplace, end.status, directory,
                              user_.uid, end.path);
}

// The target is only a name that the new file is renamed over. Its owner,
// mode and attributes are kept only when it is the run's user's, root's
// or its directory's owner's. Anyone else may have put it there, with an
// owner, a mode or an ACL of their choosing.
Refusal ReplacementFile::takeWhatTheTargetHas(const WalkEnd& end,
                                              const FileStatus& directory) {
  const unsigned owner = end.status.uid;
  keepsTarget_ = owner == user_.uid || owner == 0 || owner == directory.uid;
  if (!keepsTarget_) return std::nullopt;
  // The kernel drops set-id bits when a file is written, so they go here
  // too. A run as root must not hand them to what it writes.
  mode_ = end.status.mode & 0777u;
  uid_ = owner;
  gid_ = end.status.gid;
  return readKeptAttributes(disk_, end.file.fd(), end.path, &attributes_);
}

// Replacing a file is writing it. The host says who may, by the ACL, the
// run's groups and capabilities, and the mode bits. The flags go first: the
// host answers an immutable file with only "Operation not permitted".
Refusal ReplacementFile::mayWrite(const WalkEnd& end) {
  if (Refusal refusal = mayChange(end.file.fd(), end.path,
                                  "file, which cannot be replaced")) {
    return refusal;
  }
  int err = disk_.mayWrite(end.file.fd());
  if (err == -ENOSYS) err = mayWriteByMode(end.status, user_) ? 0 : -EACCES;
  if (err == -EACCES) {
    return deniedToUser(end.path, end.status, user_, "write it");
  }
  if (err != 0) return refusalAt(end.path, err);
  return std::nullopt;
}

// Refused before anything is made, because a new file could be neither put
// in place nor removed again.
Refusal ReplacementFile::mayChange(int handle, const std::string& path,
                                   const char* what) {
  FileGuards guards;
  if (int err = disk_.guards(handle, &guards)) return refusalAt(path, err);
  for (const GuardWords& guard : kGuardWords) {
    if (guards.*guard.flag) {
      return Refused(FailureCode::kPathFileAccessError,
                     {path, std::string("an ") + guard.words + " " + what});
    }
  }
  return std::nullopt;
}

// Only the run may read and write the new file, so nobody else can open it
// and keep it open. It gets what the target had only once it exists.
Refusal ReplacementFile::createTemporary() {
  for (int attempt = 0; attempt < kMaxNameTries && !file_.isOpen(); ++attempt) {
    std::string name = temporaryName(name_, attempt);
    InterruptsHeld held;
    const int fd = disk_.openAt(directory_.fd(), name, OpenFor::kNewFile, 0600);
    if (fd == -EEXIST) continue;
    // The refusal names the new file's directory, because its hidden name
    // would tell the operator nothing.
    if (fd == -ENOENT) {
      return Refused(FailureCode::kPathNotFound,
                     {directoryPath_, "removed during the run"});
    }
    if (fd == -EACCES) {
      return deniedToUser(directoryPath_, directoryStatus_, user_,
                          "make a file in it");
    }
    if (fd < 0) return refusalAt(directoryPath_, fd);
    file_ = FileHandle(disk_, fd);
    temporary_ = std::move(name);
    setInterruptRemoveFile(directory_.fd(), temporary_.c_str());
    lockTemporary();
  }
  if (!file_.isOpen()) {
    return Refused(FailureCode::kPathFileAccessError,
                   {path_, "no free name for the new file beside it"});
  }
  return giveWhatTheTargetHad();
}

// The lock tells a later run that this file is in use, so it is not taken
// for one that a killed run left. It is held on a second descriptor of the
// same open file, so it lasts past the close that reports the last write's
// errors, up to the rename and the sync after it. A host that gives no
// lock still gets its file. A later run then keeps this file, as it cannot
// lock it either, or takes it once it is a minute old. This rename then
// fails and the target stays.
void ReplacementFile::lockTemporary() {
  const int fd = disk_.duplicate(file_.fd());
  if (fd < 0) return;
  lock_ = FileHandle(disk_, fd);
  disk_.lock(fd);
}

// The owner goes first, so a user who may not give the file away keeps it.
// The attributes follow while the owner may still write the new file. The
// mode goes last and leaves an ACL just given as it is, as its bits are
// the ACL's own.
Refusal ReplacementFile::giveWhatTheTargetHad() {
  if (!keepsTarget_) return giveWhatANewFileGets();
  bool groupKept = false;
  if (Refusal refusal = giveOwner(&groupKept)) return refusal;
  if (!groupKept) {
    if (Refusal refusal = clearGroupAccess()) return refusal;
  }
  if (Refusal refusal =
          giveKeptAttributes(disk_, file_.fd(), attributes_, path_)) {
    return undone(*refusal);
  }
  if (int modeErr = disk_.changeMode(file_.fd(), mode_)) {
    return refusedHere(modeErr);
  }
  return std::nullopt;
}

// A user who may not give the file away may still give it the group, when
// the user is in that group.
Refusal ReplacementFile::giveOwner(bool* groupKept) {
  int err = disk_.changeOwner(file_.fd(), uid_, gid_);
  if (err == -EPERM) err = disk_.changeOwner(file_.fd(), kUnchangedId, gid_);
  if (err != 0 && err != -EPERM) return refusedHere(err);
  *groupKept = err == 0;
  return std::nullopt;
}

// The new file is in the run's group or the directory's, not the target's.
// That group must not get the access the target's group had.
Refusal ReplacementFile::clearGroupAccess() {
  const auto acl =
      std::find_if(attributes_.begin(), attributes_.end(),
                   [](const Attribute& a) { return a.name == kAccessAclName; });
  FileAccess access{mode_, std::nullopt};
  if (acl != attributes_.end()) access.acl = acl->value;
  const std::optional<FileAccess> cleared = withoutOwningGroup(access);
  if (!cleared) {
    return undone(Refused(
        FailureCode::kPathFileAccessError,
        {path_, "its ACL (" + std::string(kAccessAclName) + ") is not one " +
                    "the run can read, so its group's access cannot be "
                    "cleared"}));
  }
  mode_ = cleared->mode;
  if (acl != attributes_.end()) acl->value = *cleared->acl;
  notes_.push_back({path_, "its group " + describeGroup(gid_) +
                               " could not be kept, so the group's access "
                               "is cleared"});
  return std::nullopt;
}

// What the host gives a file made new in the directory, as touch makes
// one. The new file was made readable by the run alone. Where the
// directory has a default ACL, the host gave the new file that ACL cut to
// that mode instead. So the ACL is given again, cut to the mode of a file
// made by anyone.
Refusal ReplacementFile::giveWhatANewFileGets() {
  std::string defaultAcl;
  const int err =
      disk_.readAttribute(directory_.fd(), kDefaultAclName, &defaultAcl);
  if (err == -ENODATA || err == -ENOTSUP) {
    const int modeErr =
        disk_.changeMode(file_.fd(), kNewFileMode & ~user_.umask);
    return modeErr == 0 ? Refusal() : refusedHere(modeErr);
  }
  if (err != 0) return undone(refusalAt(directoryPath_, err));
  const std::optional<std::string> acl = inheritedAcl(defaultAcl, kNewFileMode);
  if (!acl) {
    return undone(Refused(
        FailureCode::kPathFileAccessError,
        {directoryPath_, "its default ACL (" + std::string(kDefaultAclName) +
                             ") is not one the run can read"}));
  }
  if (int setErr = disk_.writeAttribute(file_.fd(), kAccessAclName, *acl)) {
    const std::string reason =
        "its directory's default ACL could not be given to it: " +
        std::string(std::strerror(-setErr));
    return undone(Refused::ofHost(setErr, {path_, reason}));
  }
  return std::nullopt;
}

Refused ReplacementFile::refusedHere(int error) {
  return undone(refusalAt(path_, error));
}

// A refusal once the new file exists. The new file is removed at once. If
// it cannot be removed, it is named for the operator to remove.
Refused ReplacementFile::undone(Refused refused) {
  const std::string name = temporary_;
  const int err = removeTemporary();
  if (err != 0) {
    FailureDetail& detail = refused.detail;
    if (detail.reason.empty()) detail.reason = failureMessage(refused.kind());
    detail.reason += "; the new file " + name + " beside it is left (" +
                     std::strerror(-err) + ")";
  }
  return refused;
}

Refusal ReplacementFile::write(const void* data, std::size_t size) {
  if (!file_.isOpen()) return FailureCode::kPathFileAccessError;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    long n = disk_.write(file_.fd(), bytes + done, size - done);
    if (n < 0) return refusedHere(static_cast<int>(n));
    // Nothing written and no error. A short file is never put in place.
    if (n == 0) {
      return undone(Refused(FailureCode::kDiskFull,
                            {path_, "the disk took no more bytes"}));
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

Refusal ReplacementFile::commit() {
  if (!file_.isOpen()) return FailureCode::kPathFileAccessError;
  if (int err = disk_.sync(file_.fd()); err != 0 && err != -EINVAL) {
    return refusedHere(err);
  }
  if (int err = file_.close()) return refusedHere(err);
  if (int err =
          disk_.renameAt(directory_.fd(), temporary_, name_, mayReplace_)) {
    return refusedHere(err);
  }
  setInterruptRemoveFile(-1, nullptr);
  temporary_.clear();
  makeTheRenameDurable();
  removeLeftovers();
  directory_.close();
  return std::nullopt;
}

// FAT writes a renamed file's directory entry only with the file itself,
// not with its directory. It frees the earlier file's clusters once no
// handle holds that file, and a directory sync then writes the freed
// clusters. A power cut before the new entry is written would leave the
// old entry naming freed clusters, and the bulletin empty after a repair.
// So the new file is synced under its new name before the earlier file is
// let go. Elsewhere the second sync of each finds nothing left to write.
void ReplacementFile::makeTheRenameDurable() {
  syncDirectory();
  if (lock_.isOpen()) disk_.sync(lock_.fd());
  lock_.close();
  target_.close();
  syncDirectory();
}

// Makes the new name durable. The file is in place already, so a refusal
// here changes nothing the caller can act on.
void ReplacementFile::syncDirectory() {
  const int fd = disk_.openAt(directory_.fd(), ".", OpenFor::kListing, 0);
  if (fd >= 0) {
    FileHandle listing(disk_, fd);
    disk_.sync(fd);
  }
}

// Only after the commit: a run that fails leaves every file as it was, and
// the new file is on disk before the directory is read. Nothing here fails
// the commit, even when there is no memory for a note.
void ReplacementFile::removeLeftovers() {
  try {
    removeLeftTemporaries(disk_, {directory_.fd(), directoryPath_, name_},
                          user_.uid, realTimeNanoseconds(), &notes_);
  } catch (const std::bad_alloc&) {
  }
}

void ReplacementFile::abandon() { removeTemporary(); }

// The result of removing the new file, if there is one.
int ReplacementFile::removeTemporary() {
  file_.close();
  int err = 0;
  if (!temporary_.empty()) {
    InterruptsHeld held;
    err = disk_.removeAt(directory_.fd(), temporary_);
    setInterruptRemoveFile(-1, nullptr);
    temporary_.clear();
  }
  lock_.close();
  target_.close();
  directory_.close();
  return err;
}
