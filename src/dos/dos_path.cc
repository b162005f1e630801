/*
 * Checks, trims and splits MS-DOS paths as text alone, without touching a disk. The name check
 * looks at each character first, then at each part, and stops at the first fault, which it puts
 * into words. Checking, trimming and splitting all set a leading drive aside, so it is not taken
 * for part of a name. Split parts are views into the caller's text until splitDosPath copies them.
 */
#include "dos/dos_path.h"

#include <cstring>
#include <string>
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
  // The cast matters where char is signed: byte 0x81 would be negative there, so below 32, and a
  // name holding it would be refused.
  if (static_cast<unsigned char>(c) < 32) return false;
  if (c == ':') return index == 1 && isLetter(path[0]);
  return std::strchr(kForbidden, c) == nullptr;
}

// Why a character may not stand where it does.
std::string characterFault(char c) {
  if (static_cast<unsigned char>(c) < 32) return "it holds a control character";
  if (c == ':') return "it holds a ':' that does not follow a drive letter";
  return std::string("it holds '") + c + "', which no name may hold";
}

enum class PartFault { kNone, kLeadingDot, kSecondDot, kTooLong };

// A name of nine or more characters without a dot gets one after its
// eighth. So a dot after that is a second dot, and the name was too long.
PartFault partFault(std::string_view part) {
  if (part == "." || part == "..") return PartFault::kNone;
  if (!part.empty() && part[0] == '.') return PartFault::kLeadingDot;
  bool seenDot = false;
  int nameLength = 0;
  for (char c : part) {
    if (c == '.') {
      if (seenDot) {
        // Counting stops at 9 once the implied dot is set, so a count above 8 means the first
        // written dot came too late, as in ABCDEFGHI.BBS. STATES.TXT.BBS stopped at 6 and has a
        // true second dot.
        return nameLength > 8 ? PartFault::kTooLong : PartFault::kSecondDot;
      }
      seenDot = true;
    } else if (!seenDot && ++nameLength > 8) {
      seenDot = true;
    }
  }
  return PartFault::kNone;
}

struct PartFaultWords {
  PartFault fault;
  const char* words;  // after the part itself
};

constexpr PartFaultWords kPartFaultWords[] = {
    {PartFault::kLeadingDot, " starts with a dot"},
    {PartFault::kSecondDot, " has a second dot"},
    {PartFault::kTooLong,
     " characters; a name has at most 8, and its "
     "extension at most 3"},
};

// Why `part` breaks the rules, as the operator is told.
std::string partFaultText(std::string_view part, PartFault fault) {
  std::string text(part);
  if (fault == PartFault::kTooLong) {
    // kTooLong comes only from a part with a written dot, so the find succeeds, and its index is
    // the name's length: 12 for CALLERSTATES.BBS.
    const std::size_t dot = part.find('.');
    text = std::string(part.substr(0, dot)) + " has " + std::to_string(dot);
  }
  for (const PartFaultWords& entry : kPartFaultWords) {
    if (entry.fault == fault) return text + entry.words;
  }
  return text;
}

// On MS-DOS ".." at the root of a drive is that root. Each ".." above the
// root is dropped, so a drive path never leaves its drive.
std::vector<std::string_view> withinDrive(
    const std::vector<std::string_view>& parts) {
  std::vector<std::string_view> kept;
  // Counts the names still open below the root. For C:\..\A\..\..\B the first ".." meets depth 0
  // and is dropped, A raises it to 1, the next ".." is kept and lowers it to 0, and the third is
  // dropped, leaving A, .., B.
  std::size_t depth = 0;
  for (std::string_view part : parts) {
    if (part == "..") {
      if (depth == 0) continue;
      --depth;
    } else if (part != ".") {
      ++depth;
    }
    // A "." gets here without changing the depth; counting it would let a later ".." climb past
    // the root.
    kept.push_back(part);
  }
  return kept;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

}  // namespace

std::vector<std::string_view> splitAtAny(std::string_view path,
                                         std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    // The end counts as a separator, so the last part is stored too. Its test comes first because
    // path[i] may not be read there.
    if (i == path.size() || separators.find(path[i]) != separators.npos) {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

std::string withoutPadding(std::string_view name) {
  if (name == "." || name == "..") return std::string(name);
  const std::size_t dot = name.find('.');
  const std::string_view base = withoutTrailingBlanks(name.substr(0, dot));
  // A name with nothing before its dot is kept whole, as cutting the blanks would turn "   .BBS"
  // into ".BBS", another name.
  if (base.empty()) return std::string(name);
  if (dot == std::string_view::npos) return std::string(base);
  return std::string(base) + "." +
         std::string(withoutTrailingBlanks(name.substr(dot + 1)));
}

// The drive is not a name, so "C: .X" keeps the blank of " .X".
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

std::string dosNameFault(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!isValidCharacter(path[i], i, path)) return characterFault(path[i]);
  }
  // Left in, the drive would count toward the first name: D:ABCDEFGH.BBS would pass 8 and be
  // refused.
  std::string_view rest = hasDrive(path) ? path.substr(2) : path;
  for (std::string_view part : splitAtAny(rest, "\\/")) {
    const PartFault fault = partFault(part);
    if (fault != PartFault::kNone) return partFaultText(part, fault);
  }
  return "";
}

bool isValidDosFileName(std::string_view path) {
  return dosNameFault(path).empty();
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
  // Read before the split, which drops the empty part in front of a leading separator.
  split.absolute = !rest.empty() && isSeparator(rest[0]);
  std::vector<std::string_view> parts = splitAtAny(rest, "\\/");
  if (split.drive != 0) parts = withinDrive(parts);
  split.parts.assign(parts.begin(), parts.end());
  return split;
}
