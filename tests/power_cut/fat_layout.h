// Where a FAT file system keeps what, read from its boot sector, so that a
// crash state can name the part of the disk a write went to.
#ifndef ORVALMERE_TESTS_POWER_CUT_FAT_LAYOUT_H_
#define ORVALMERE_TESTS_POWER_CUT_FAT_LAYOUT_H_

#include <cstdint>
#include <optional>
#include <string>

struct FatLayout {
  std::uint32_t bytesPerSector = 0;
  std::uint32_t sectorsPerCluster = 0;
  std::uint32_t reservedSectors = 0;
  std::uint32_t fats = 0;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t rootSectors = 0;  // none on FAT32, where the root is a cluster
};

// The layout a boot sector gives, or none for bytes that are no FAT boot
// sector.
std::optional<FatLayout> readFatLayout(const std::string& bootSector);

// The part of the disk that holds the byte at `offset`: "reserved
// sectors", "first FAT", "second FAT", "FAT 3", "root directory" or
// "cluster N".
std::string fatRegion(const FatLayout& layout, std::uint64_t offset);

#endif  // ORVALMERE_TESTS_POWER_CUT_FAT_LAYOUT_H_
