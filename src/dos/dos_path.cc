#include "dos/dos_path.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "dos/refusal.h"
#include "platform/disk.h"

namespace {

constexpr char kForbidden[] = "\"+,;<=>[]|*?";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasDrive(std::string_view path) {
  return path.size() >= 2 && isLetter(path[0]) && path[1] == ':';
}

char foldCase(char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

bool sameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

bool isValidCharacter(char c, std::size_t index, std::string_view path) {
  if (static_cast<unsigned char>(c) < 32) return false;
  if (c == ':') return index == 1 && isLetter(path[0]);
  return std::strchr(kForbidden, c) == nullptr;
}

// A name of nine or more characters without a dot has one after its eighth,
// so a dot after that is a second one.
bool isValidPart(std::string_view part) {
  if (part == "." || part == "..") return true;
  if (!part.empty() && part[0] == '.') return false;
  bool seenDot = false;
  int nameLength = 0;
  for (char c : part) {
    if (c == '.') {
      if (seenDot) return false;
      seenDot = true;
    } else if (!seenDot && ++nameLength > 8) {
      seenDot = true;
    }
  }
  return true;
}

std::vector<std::string_view> splitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

// The entry of `dir` that `part` names: the exact name, else one that
// differs only in case (the first in byte order), else the name MS-DOS
// would make.
// A directory that cannot be listed is a refusal: taking the name as written
// then could miss the file that is there, or make a second one beside it.
Refusal matchName(Disk& disk, const std::string& dir, std::string_view part,
                  std::string* name) {
  *name = std::string(part);
  if (part == "." || part == "..") return std::nullopt;
  FileStatus status;
  if (disk.linkStatus(join(dir, part), &status) == 0) return std::nullopt;
  *name = newDosName(part);
  std::vector<std::string> names;
  const std::string listed = dir.empty() ? "." : dir;
  if (int err = disk.listDirectory(listed, &names)) {
    // Not there at all: the lookup that follows says which part is missing.
    if (err == -ENOENT || err == -ENOTDIR) return std::nullopt;
    return refusalAt(listed, -err);
  }
  const std::string* best = nullptr;
  for (const std::string& entry : names) {
    if (sameFolded(entry, part) && (best == nullptr || entry < *best)) {
      best = &entry;
    }
  }
  if (best) *name = *best;
  return std::nullopt;
}

// The root of drive `letter`: ./dosdevices/x: in either case.
bool findDriveRoot(Disk& disk, char letter, std::string* root) {
  const char lower = static_cast<char>(foldCase(letter) - 'A' + 'a');
  const char candidates[] = {lower, foldCase(letter)};
  for (char c : candidates) {
    std::string path = std::string("dosdevices/") + c + ":";
    FileStatus status;
    if (disk.pathStatus(path, &status) == 0 && status.isDirectory) {
      *root = path;
      return true;
    }
  }
  return false;
}

// On MS-DOS ".." at the root of a drive is that root: drops each ".." that
// would climb above it, so that a drive path never leaves its drive.
std::vector<std::string_view> withinDrive(
    const std::vector<std::string_view>& parts) {
  std::vector<std::string_view> kept;
  std::size_t depth = 0;
  for (std::string_view part : parts) {
    if (part == "..") {
      if (depth == 0) continue;
      --depth;
    } else if (part != ".") {
      ++depth;
    }
    kept.push_back(part);
  }
  return kept;
}

bool isBlank(char c) { return c == ' '; }

std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && isBlank(text[end - 1])) --end;
  return text.substr(0, end);
}

}  // namespace

std::string withoutPadding(std::string_view name) {
  if (name == "." || name == "..") return std::string(name);
  const std::size_t dot = name.find('.');
  const std::string_view base = withoutTrailingBlanks(name.substr(0, dot));
  if (base.empty()) return std::string(name);
  if (dot == std::string_view::npos) return std::string(base);
  return std::string(base) + "." +
         std::string(withoutTrailingBlanks(name.substr(dot + 1)));
}

// The drive is no name: "C: .X" keeps the blank of " .X".
std::string dosPathWithoutPadding(std::string_view path) {
  std::string held(path.substr(0, hasDrive(path) ? 2 : 0));
  std::size_t start = held.size();
  for (std::size_t i = start; i <= path.size(); ++i) {
    if (i < path.size() && !isSeparator(path[i])) continue;
    held += withoutPadding(path.substr(start, i - start));
    if (i < path.size()) held += path[i];
    start = i + 1;
  }
  return held;
}

std::string newDosName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = foldCase(c);
  return upper;
}

bool isValidDosFileName(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!isValidCharacter(path[i], i, path)) return false;
  }
  std::string_view rest = hasDrive(path) ? path.substr(2) : path;
  for (std::string_view part : splitParts(rest)) {
    if (!isValidPart(part)) return false;
  }
  return true;
}

Refusal resolveDosPath(Disk& disk, std::string_view asWritten,
                       std::string* hostPath) {
  const std::string held = dosPathWithoutPadding(asWritten);
  const std::string_view dosPath = held;
  if (!isValidDosFileName(dosPath)) {
    return Refused(FailureCode::kBadFileName,
                   {"", std::string(asWritten) + ": not a name MS-DOS allows"});
  }
  std::string_view rest = dosPath;
  std::string base;
  const bool absolute = [&] {
    std::string_view afterDrive =
        hasDrive(dosPath) ? dosPath.substr(2) : dosPath;
    return !afterDrive.empty() && isSeparator(afterDrive[0]);
  }();
  if (hasDrive(dosPath)) {
    if (!findDriveRoot(disk, dosPath[0], &base)) {
      const char lower = static_cast<char>(foldCase(dosPath[0]) - 'A' + 'a');
      return refusalAt(absolute ? FailureCode::kPathNotFound
                                : FailureCode::kDeviceUnavailable,
                       std::string("dosdevices/") + lower + ":", ENOENT);
    }
    rest = dosPath.substr(2);
  } else if (absolute) {
    base = "/";
  }
  std::vector<std::string_view> parts = splitParts(rest);
  if (hasDrive(dosPath)) parts = withinDrive(parts);
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name;
    if (Refusal refusal = matchName(disk, base, parts[i], &name)) {
      return refusal;
    }
    std::string directory = join(base, name);
    FileStatus status;
    int err = disk.pathStatus(directory, &status);
    if (err == -ENOENT || err == -ENOTDIR) {
      return refusalAt(FailureCode::kPathNotFound, directory, -err);
    }
    if (err == 0 && !status.isDirectory) {
      return refusalAt(FailureCode::kPathNotFound, directory, ENOTDIR);
    }
    if (err != 0) return refusalAt(directory, -err);
    base = directory;
  }
  if (parts.empty()) {
    *hostPath = base.empty() ? "." : base;
  } else {
    std::string name;
    if (Refusal refusal = matchName(disk, base, parts.back(), &name)) {
      return refusal;
    }
    *hostPath = join(base, name);
  }
  return std::nullopt;
}
