#include "dos/placement.h"

#include "dos/refusal.h"

namespace {

constexpr unsigned kWritableByOthers = 0022;
constexpr unsigned kSticky = 01000;

}  // namespace

bool othersMayWrite(const FileStatus& directory) {
  return (directory.mode & kWritableByOthers) != 0;
}

bool isTrustedHardLink(const FileStatus& file, const FileStatus& directory,
                       unsigned user) {
  if (file.isDirectory || file.links <= 1) return true;
  if (othersMayWrite(directory)) return false;
  return file.uid == directory.uid || directory.uid == user ||
         directory.uid == 0;
}

bool isTrustedLinkPlacement(const FileStatus& link,
                            const FileStatus& directory) {
  return (directory.uid == 0 || directory.uid == link.uid) &&
         !othersMayWrite(directory);
}

Refusal checkStickyPlacement(EntryUse use, const FileStatus& entry,
                             const FileStatus& directory, unsigned user,
                             const std::string& path) {
  const bool shared =
      (directory.mode & kSticky) != 0 && othersMayWrite(directory);
  const unsigned owner = entry.uid;
  if (!shared || owner == user || owner == directory.uid) return std::nullopt;
  // Only root can have put root's entry there, so it may be read. The
  // sticky bit keeps it from anyone else, so only a run as root, whose own
  // entry it is, replaces it.
  if (owner == 0 && use == EntryUse::kRead) return std::nullopt;
  return Refused(
      FailureCode::kPathFileAccessError,
      {path, std::string(entry.isDirectory ? "a directory" : "a file") +
                 " of " + describeUser(owner) +
                 " in a sticky directory that others may write"});
}
