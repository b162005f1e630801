#include "tests/support/forwarding_disk.h"

// A switch: a call left without its name is a warning (in CI, an error).
const char* ForwardingDisk::name(Call call) {
  switch (call) {
#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  case Call::k##Name:                                                \
    return #method;
#include "platform/disk_calls.inc"
  }
  return "?";
}

long ForwardingDisk::onCall(Call, const std::string&, const Pass& pass) {
  return pass();
}

const std::string& ForwardingDisk::pathOf(int fd) const {
  // Static because the function returns references to them.
  static const std::string kUnknown = "?";
  static const std::string kCurrent = ".";
  if (fd == kCurrentDirectory) return kCurrent;
  const auto it = paths_.find(fd);
  return it == paths_.end() ? kUnknown : it->second;
}

std::string ForwardingDisk::pathAt(int dir, const std::string& name) const {
  const std::string& base = pathOf(dir);
  if (name.empty() || name == ".") return base;
  // With base "BBS", "USERS.DAT" gives "BBS/USERS.DAT"; an unknown base gives "?/USERS.DAT".
  if (name[0] == '/' || base == ".") return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

void ForwardingDisk::settle(Call call, const std::string& path, long result,
                            int handle) {
  if (call == Call::kClose) {
    paths_.erase(handle);
  } else if ((call == Call::kOpenAt || call == Call::kOpenFollowing ||
              call == Call::kReopenForReading || call == Call::kDuplicate) &&
             result >= 0) {
    paths_[static_cast<int>(result)] = path;
  }
}

// Each call through the hook, its path taken before the call and its
// descriptors kept after.
#define ORVALMERE_ARGUMENTS(...) __VA_ARGS__
#define DISK_CALL(Result, method, Name, params, args, about, errors)          \
  Result ForwardingDisk::method params {                                      \
    const std::string path = pathAbout about;                                 \
    const long result = onCall(Call::k##Name, path,                           \
                               [&]() -> long { return inner_.method args; }); \
    settle(Call::k##Name, path, result, ORVALMERE_ARGUMENTS about);           \
    return static_cast<Result>(result);                                       \
  }
#include "platform/disk_calls.inc"
#undef ORVALMERE_ARGUMENTS
