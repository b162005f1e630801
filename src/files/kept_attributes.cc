#include "files/kept_attributes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "dos/refusal.h"
#include "files/acl.h"

namespace {

// Attributes of the bytes rather than of the file. A write makes them void,
// as it drops set-id bits. They are the capabilities a program file gives,
// and the hash and signature of the content, which the host makes anew.
constexpr const char* kVoidedByAWrite[] = {
    "security.capability",
    "security.ima",
    "security.evm",
};

bool voidedByAWrite(const std::string& name) {
  return std::find(std::begin(kVoidedByAWrite), std::end(kVoidedByAWrite),
                   name) != std::end(kVoidedByAWrite);
}

bool isHostLabel(const std::string& name) {
  return name.rfind("security.", 0) == 0;
}

bool has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool isKept(const std::vector<Attribute>& kept, const std::string& name) {
  return std::any_of(kept.begin(), kept.end(),
                     [&](const Attribute& a) { return a.name == name; });
}

// "its ACL (system.posix_acl_access) could not be kept: Permission denied"
Refused notKept(const std::string& path, const std::string& name, int error,
                const char* what) {
  const std::string attribute = name == kAccessAclName
                                    ? "its ACL (" + name + ")"
                                    : "its attribute " + name;
  return Refused::ofHost(error, {path, attribute + " could not be " + what +
                                           ": " + std::strerror(-error)});
}

// Sets one attribute, unless the new file has it with that value already.
Refusal give(Disk& disk, int fd, const Attribute& attribute, bool present,
             const std::string& path) {
  if (present) {
    std::string now;
    const int err = disk.readAttribute(fd, attribute.name, &now);
    if (err == 0 && now == attribute.value) return std::nullopt;
    if (err != 0 && err != -ENODATA) {
      return notKept(path, attribute.name, err, "kept");
    }
  }
  if (int err = disk.writeAttribute(fd, attribute.name, attribute.value)) {
    return notKept(path, attribute.name, err, "kept");
  }
  return std::nullopt;
}

}  // namespace

Refusal readKeptAttributes(Disk& disk, int handle, const std::string& path,
                           std::vector<Attribute>* kept) {
  kept->clear();
  std::vector<std::string> names;
  if (int err = disk.attributeNames(handle, &names)) {
    return refusalAt(path, err);
  }
  for (const std::string& name : names) {
    if (voidedByAWrite(name)) continue;
    Attribute attribute{name, {}};
    const int err = disk.readAttribute(handle, name, &attribute.value);
    if (err == -ENODATA) continue;  // removed since it was listed
    if (err != 0) return notKept(path, name, err, "read");
    kept->push_back(std::move(attribute));
  }
  return std::nullopt;
}

Refusal giveKeptAttributes(Disk& disk, int fd,
                           const std::vector<Attribute>& kept,
                           const std::string& path) {
  std::vector<std::string> names;
  if (int err = disk.attributeNames(fd, &names)) return refusalAt(path, err);
  for (const std::string& name : names) {
    if (isHostLabel(name) || isKept(kept, name)) continue;
    const int err = disk.removeAttribute(fd, name);
    if (err != 0 && err != -ENODATA) {
      return notKept(path, name, err, "taken from the new file");
    }
  }
  for (const Attribute& attribute : kept) {
    if (Refusal refusal =
            give(disk, fd, attribute, has(names, attribute.name), path)) {
      return refusal;
    }
  }
  return std::nullopt;
}
