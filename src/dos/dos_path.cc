#include "dos/dos_path.h"

#include <cstring>
#include <vector>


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

}  // namespace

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

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (foldCase(a[i]) != foldCase(b[i])) return false;
  }
  return true;
}

DosPathParts splitDosPath(std::string_view path) {
  DosPathParts split;
  std::string_view rest = path;
  if (hasDrive(path)) {
    split.drive = foldCase(path[0]);
    rest = path.substr(2);
  }
  split.absolute = !rest.empty() && isSeparator(rest[0]);
  std::vector<std::string_view> parts = splitParts(rest);
  if (split.drive != 0) parts = withinDrive(parts);
  split.parts.assign(parts.begin(), parts.end());
  return split;
}
