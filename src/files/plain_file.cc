#include "files/plain_file.h"

#include <cerrno>
#include <cstring>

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
  out->file = FileHandle(disk, fd);
  if (int err = disk.status(fd, &out->status)) {
    return refusalAt(end.path, err);
  }
  // The handle's own file. Anything else means the host broke its word.
  if (!out->status.isRegular ||
      !(out->status.identity == end.status.identity)) {
    return Refused(FailureCode::kPathFileAccessError,
                   {end.path, "changed while it was opened"});
  }
  out->directory = end.directoryStatus;
  out->path = end.path;
  return std::nullopt;
}

Refusal checkDirectoryOwnerMayRead(Disk& disk, const PlainFile& plain,
                                   unsigned runUser) {
  const FileStatus& directory = plain.directory;
  if (runUser != 0 || directory.uid == 0 || plain.status.uid == directory.uid) {
    return std::nullopt;
  }
  const int err =
      disk.mayReadAs(plain.file.fd(), loginIds(directory.uid, directory.gid));
  if (err == 0) return std::nullopt;
  const std::string found = "a file of " + describeUser(plain.status.uid) +
                            " in a directory of " + describeUser(directory.uid);
  std::string why = ", who may not read it";
  if (err != -EACCES) {
    why = ", and the host could not say whether they may read it (" +
          std::string(std::strerror(-err)) + ")";
  }
  return Refused(FailureCode::kPathFileAccessError,
                 {plain.path, found + why +
                                  ": a run as root reads there only what "
                                  "the directory's owner may read"});
}
