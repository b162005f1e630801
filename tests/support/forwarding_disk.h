// A disk for tests: passes every call on to another disk through one hook,
// which a test overrides to watch, change or fail calls. The hook knows each
// call by its kind and by the path it is about.
#ifndef ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_
#define ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

class ForwardingDisk : public Disk {
 public:
  enum class Call {
#define DISK_CALL(Result, method, Name, params, args, about, errors) k##Name,
#include "platform/disk_calls.inc"
  };
  // The method's name: "openAt", "readAt", ...
  static const char* name(Call call);

  explicit ForwardingDisk(Disk& inner) : inner_(inner) {}

#define DISK_CALL(Result, method, Name, params, args, about, errors) \
  Result method params override;
#include "platform/disk_calls.inc"
  void adviseSequential(int fd) override { inner_.adviseSequential(fd); }

 protected:
  using Pass = std::function<long()>;
  // Every call comes here: `pass` passes it on and gives its result, which
  // the hook returns, or the hook returns a -errno of its own. `path` is the
  // one the call is about: the name it gives joined to the path its
  // directory handle was opened with (for a rename, the old name), or the
  // path its descriptor was opened with; "?" when unknown. The default
  // passes on.
  virtual long onCall(Call call, const std::string& path, const Pass& pass);

  // The path a descriptor was opened with, "?" when unknown.
  const std::string& pathOf(int fd) const;
  // The path of `name` in the directory handle `dir`.
  std::string pathAt(int dir, const std::string& name) const;

 private:
  // The path of the file a call is about, from the call's `about`.
  std::string pathAbout(int fd) const { return pathOf(fd); }
  std::string pathAbout(int dir, const std::string& name) const {
    return pathAt(dir, name);
  }
  // Keeps the paths of the open descriptors as a call opens or closes one.
  void settle(Call call, const std::string& path, long result, int handle);
  void settle(Call call, const std::string& path, long result, int dir,
              const std::string& /*name*/) {
    settle(call, path, result, dir);
  }

  Disk& inner_;
  std::map<int, std::string> paths_;  // of the open descriptors
};

#endif  // ORVALMERE_TESTS_SUPPORT_FORWARDING_DISK_H_
