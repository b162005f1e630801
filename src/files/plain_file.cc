/*
 * Turns a DOS path into an open regular file, with the status taken anew from the opened handle.
 */
#include "files/plain_file.h"

#include <cerrno>

#include "dos/refusal.h"

Refusal openPlainFile(Disk& disk, const std::string& dosPath,
                      const LinkRule& rule, PlainFile* out) {
  WalkEnd end;
  if (Refusal refusal = walkDosPath(disk, dosPath, rule, &end)) {
    return refusal;
  }
  // The walk also succeeds where no file is, which suits a new file but not a read.
  if (!end.exists()) return refusalAt(end.path, -ENOENT);
  if (!end.status.isRegular) {
    return Refused(FailureCode::kPathFileAccessError,
                   {end.path, "not a plain file"});
  }
  const int fd = disk.reopenForReading(end.file.fd());
  if (fd < 0) return refusalAt(end.path, fd);
  // Stored before the checks, so a refusal below leaves out->file set but out->path not.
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
  out->path = end.path;
  return std::nullopt;
}
