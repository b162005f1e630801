/*
 * Decodes the boot sector fields that place the regions of a FAT disk, then names the region of a
 * byte offset by walking them in disk order. fatRegion divides by three fields of the layout, so
 * it needs one that readFatLayout returned, where none of them is zero.
 */
#include "tests/power_cut/fat_layout.h"

namespace {

// Little-endian: the bytes 55 aa give 0xaa55. The unsigned cast keeps a byte above 0x7f from
// extending its sign over the higher bits.
std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

bool isPowerOfTwo(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

}  // namespace

std::optional<FatLayout> readFatLayout(const std::string& bootSector) {
  if (bootSector.size() < 512 || little(bootSector, 510, 2) != 0xaa55) {
    return std::nullopt;
  }
  FatLayout layout;
  layout.bytesPerSector = little(bootSector, 11, 2);
  layout.sectorsPerCluster = little(bootSector, 13, 1);
  layout.reservedSectors = little(bootSector, 14, 2);
  layout.fats = little(bootSector, 16, 1);
  const std::uint32_t rootEntries = little(bootSector, 17, 2);
  layout.sectorsPerFat = little(bootSector, 22, 2);
  // FAT32 leaves the 16-bit count zero and keeps a 32-bit one at 36.
  if (layout.sectorsPerFat == 0)
    layout.sectorsPerFat = little(bootSector, 36, 4);
  if (layout.bytesPerSector < 512 || !isPowerOfTwo(layout.bytesPerSector) ||
      !isPowerOfTwo(layout.sectorsPerCluster) || layout.reservedSectors == 0 ||
      layout.fats == 0 || layout.sectorsPerFat == 0) {
    return std::nullopt;
  }
  // Rounded up to whole sectors: 512 entries of 32 bytes fill 32 sectors of 512.
  layout.rootSectors =
      (rootEntries * 32 + layout.bytesPerSector - 1) / layout.bytesPerSector;
  return layout;
}

std::string fatRegion(const FatLayout& layout, std::uint64_t offset) {
  static const char* const kFatNames[] = {"first FAT", "second FAT"};
  const std::uint64_t sector = offset / layout.bytesPerSector;
  if (sector < layout.reservedSectors) return "reserved sectors";
  const std::uint64_t fat =
      (sector - layout.reservedSectors) / layout.sectorsPerFat;
  if (fat < layout.fats) {
    return fat < 2 ? kFatNames[fat] : "FAT " + std::to_string(fat + 1);
  }
  const std::uint64_t root = layout.reservedSectors +
                             std::uint64_t{layout.fats} * layout.sectorsPerFat;
  if (sector < root + layout.rootSectors) return "root directory";
  const std::uint64_t data = root + layout.rootSectors;
  // Data clusters are numbered from 2.
  return "cluster " +
         std::to_string((sector - data) / layout.sectorsPerCluster + 2);
}
