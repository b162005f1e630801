// Fuzzes the MS-DOS file-name rules and the walk with arbitrary
// paths. Checks: a path with a control character, a wildcard, a forbidden
// character or a colon anywhere but after a leading drive letter is always
// refused, and refused by the walk as "Bad file name"; dropping the
// padding of names loses nothing more a second time and never makes a good
// path bad; a host path the walk makes never holds a backslash.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "dos/walk.h"
#include "fuzz/memory_disk.h"
#include "platform/disk.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool hasForbiddenCharacter(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto byte = static_cast<unsigned char>(path[i]);
    if (byte < 32) return true;
    if (std::memchr("*?\"+,;<=>[]|", byte, 12) != nullptr) return true;
    if (byte == ':' && !(i == 1 && isLetter(path[0]))) return true;
  }
  return false;
}

// A disk where every name is an empty directory, except the drives' roots: only
// dosdevices/c: exists.
class EmptyDirectories : public MemoryDisk {
 public:
  int openAt(int dir, const std::string& name, OpenFor, unsigned) override {
    auto it = open_.find(dir);
    const std::string below = it == open_.end() ? "." : it->second.name;
    if (below == "dosdevices" && name.size() == 2 && name[1] == ':' &&
        name[0] != 'c') {
      return -ENOENT;
    }
    return openAs(name == "." ? below : name, true);
  }
  int readDirectory(int, const NameVisitor& visit) override {
    for (const char* name : {".", ".."}) visit(name);
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  if (hasForbiddenCharacter(path)) check(!isValidDosFileName(path));
  // The name's padding is dropped first. What is left is the stored name, which
  // loses nothing more when dropped again.
  const std::string held = dosPathWithoutPadding(path);
  check(held.size() <= path.size() && dosPathWithoutPadding(held) == held);
  const bool valid = isValidDosFileName(held);
  if (isValidDosFileName(path)) check(valid);

  EmptyDirectories disk;
  WalkEnd end;
  const Refusal refusal = walkDosPath(disk, path, LinkRule{}, &end);
  const std::string& hostPath = end.path;
  if (!valid) {
    check(refusal == Refusal(FailureCode::kBadFileName));
  } else if (!refusal) {
    check(hostPath.find('\\') == std::string::npos);
  } else {
    check(*refusal != FailureCode::kBadFileName);
  }
  return 0;
}
