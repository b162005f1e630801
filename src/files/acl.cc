/*
 * Decodes ACL bytes into a list of entries, changes permissions in that list and encodes it again.
 * Both public functions go through entriesOf and bytesOf, so entries they don't touch keep their
 * order, tags and ids. Bytes that don't decode, or that lack an entry a function must change, give
 * nullopt instead of a partial result.
 */
#include "files/acl.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderSize = 4;
constexpr std::size_t kEntrySize = 8;

enum Tag : std::uint16_t {
  kOwner = 0x01,
  kUser = 0x02,
  kOwningGroup = 0x04,
  kGroup = 0x08,
  kMask = 0x10,
  kOther = 0x20,
};

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t permissions = 0;
  std::uint32_t id = 0;
};

std::uint32_t little(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    // The cast stops a char of 0x80 or more from being sign-extended over the bytes already
    // gathered.
    value = value << 8 |
            static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

void putLittle(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    bytes += static_cast<char>((value >> (8 * i)) & 0xffu);
  }
}

std::optional<std::vector<Entry>> entriesOf(std::string_view bytes) {
  // The size is tested first: the subtraction would wrap below four bytes, and little() checks no
  // bounds. A bare header passes as an empty list.
  if (bytes.size() < kHeaderSize ||
      (bytes.size() - kHeaderSize) % kEntrySize != 0 ||
      little(bytes, 0, 4) != kVersion) {
    return std::nullopt;
  }
  std::vector<Entry> entries;
  for (std::size_t at = kHeaderSize; at < bytes.size(); at += kEntrySize) {
    entries.push_back({static_cast<std::uint16_t>(little(bytes, at, 2)),
                       static_cast<std::uint16_t>(little(bytes, at + 2, 2)),
                       little(bytes, at + 4, 4)});
  }
  return entries;
}

std::string bytesOf(const std::vector<Entry>& entries) {
  std::string bytes;
  putLittle(bytes, kVersion, 4);
  for (const Entry& entry : entries) {
    putLittle(bytes, entry.tag, 2);
    putLittle(bytes, entry.permissions, 2);
    putLittle(bytes, entry.id, 4);
  }
  return bytes;
}

// The pointer goes into the vector, so the list must not grow while it is in use.
Entry* find(std::vector<Entry>& entries, Tag tag) {
  for (Entry& entry : entries) {
    if (entry.tag == tag) return &entry;
  }
  return nullptr;
}

}  // namespace

std::optional<FileAccess> withoutOwningGroup(const FileAccess& access) {
  constexpr unsigned kGroupBits = 070;
  FileAccess result = access;
  if (!access.acl) {
    result.mode &= ~kGroupBits;
    return result;
  }
  std::optional<std::vector<Entry>> entries = entriesOf(*access.acl);
  if (!entries) return std::nullopt;
  Entry* group = find(*entries, kOwningGroup);
  if (group == nullptr) return std::nullopt;
  group->permissions = 0;
  // Without a mask, mode 0664 becomes 0604; with one, 0660 stays.
  if (find(*entries, kMask) == nullptr) result.mode &= ~kGroupBits;
  result.acl = bytesOf(*entries);
  return result;
}

std::optional<std::string> inheritedAcl(std::string_view defaultAcl,
                                        unsigned createMode) {
  std::optional<std::vector<Entry>> entries = entriesOf(defaultAcl);
  if (!entries) return std::nullopt;
  Entry* group = find(*entries, kMask);
  if (group == nullptr) group = find(*entries, kOwningGroup);
  // Each class of the mode, and the entry that holds it.
  const struct {
    Entry* entry;
    unsigned shift;
  } kClasses[] = {
      {find(*entries, kOwner), 6},
      {group, 3},
      {find(*entries, kOther), 0},
  };
  for (const auto& c : kClasses) {
    if (c.entry == nullptr) return std::nullopt;
    // The ones above the low three bits leave the entry's higher bits alone. With create mode 0640
    // and shift 3, the low bits are 4, so permissions 7 become 4.
    c.entry->permissions &=
        static_cast<std::uint16_t>(createMode >> c.shift | ~0007u);
  }
  return bytesOf(*entries);
}
