#include "files/plain_file.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "dos/refusal.h"
#include "platform/user_names.h"

Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      const LinkRule& rule, PlainFile* out) {
  WalkEnd end;
  if (Refusal refusal = walkDosPath(disk, dosPath, rule, &end)) {
    return refusal;
  }
  if (!end.exists()) return refusalAt(end.path, -ENOENT);
  if (!end.status.isRegular) {
    return Refused(FailureCode::kPathFileAccessError,
                   {end.path, "not a plain file"});
  }
  const int fd = disk.reopenForReading(end.file.fd());
  if (fd < 0) return refusalAt(end.path, fd);
  if (Refusal refusal = keepOpenedPlainFile(disk, fd, end.status, end.path,
                                            &out->file, &out->status)) {
    return refusal;
  }
  out->directory = end.directoryStatus;
  out->path = end.path;
  return std::nullopt;
}

Refusal keepOpenedPlainFile(Disk& disk, int fd, const FileStatus& looked,
                            const std::string& path, FileHandle* file,
                            FileStatus* status) {
  *file = FileHandle(disk, fd);
  if (int err = disk.status(fd, status)) return refusalAt(path, err);
  // The handle's own file. Anything else means the host broke its word, or
  // the name was swapped between the look and the open.
  if (!status->isRegular || !(status->identity == looked.identity)) {
    return Refused(FailureCode::kPathFileAccessError,
                   {path, "changed while it was opened"});
  }
  return std::nullopt;
}

namespace {

// A user of no privilege: the kernel's overflow id, as "nobody" has it.
constexpr unsigned kNoPrivilege = 65534;

// Someone other than root who may have put a file in a directory, and the
// words of a refusal: where the file is, who may not read it, and the rule.
struct Writer {
  OtherUser ids;
  std::string where;
  const char* denied;
  const char* rule;
};

constexpr char kOwnerRule[] =
    ": a run as root reads there only what the directory's owner may read";
constexpr char kWritersRule[] =
    ": a run as root reads there only what anyone who may write the "
    "directory may read";

// Its owner, unless root or the file's, and where its mode lets others
// write, a user of no privilege: in the directory's group when only the
// group may write. Any of them may have put a name there.
std::vector<Writer> writersOf(const FileStatus& directory, unsigned owner) {
  std::vector<Writer> writers;
  if (directory.uid != 0 && owner != directory.uid) {
    // An owner no account holds gets a group that grants nothing. The
    // directory's group could be one they are not in.
    writers.push_back({loginIds(directory.uid, kNoPrivilege),
                       " in a directory of " + describeUser(directory.uid),
                       ", who may not read it", kOwnerRule});
  }
  if ((directory.mode & 0002) != 0) {
    writers.push_back({{kNoPrivilege, kNoPrivilege, {}},
                       " in a directory that anyone may write",
                       ", and not everyone may read it",
                       kWritersRule});
  } else if ((directory.mode & 0020) != 0) {
    writers.push_back({{kNoPrivilege, directory.gid, {}},
                       " in a directory that its group may write",
                       ", and not all of that group may read it",
                       kWritersRule});
  }
  return writers;
}

Refused unreadable(const PlainFile& plain, const Writer& writer, int err) {
  std::string why = writer.denied;
  if (err != -EACCES) {
    why = ", and the host could not say whether they may read it (" +
          std::string(std::strerror(-err)) + ")";
  }
  return Refused(FailureCode::kPathFileAccessError,
                 {plain.path, "a file of " + describeUser(plain.status.uid) +
                                  writer.where + why + writer.rule});
}

}  // namespace

Refusal checkWritersMayRead(Disk& disk, const PlainFile& plain,
                            unsigned runUser) {
  if (runUser != 0) return std::nullopt;
  for (const Writer& writer : writersOf(plain.directory, plain.status.uid)) {
    const int err = disk.mayReadAs(plain.file.fd(), writer.ids);
    if (err != 0) return unreadable(plain, writer, err);
  }
  return std::nullopt;
}
