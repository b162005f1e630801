/*
 * Builds boot sectors in memory, reads them back through readFatLayout and checks the region names
 * at sector offsets. The FAT16 sector is the base that the other tests alter a field at a time.
 */
#include "tests/power_cut/fat_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void put(std::string* bytes, std::size_t at, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) {
    (*bytes)[at + i] = static_cast<char>(value >> (8 * i) & 0xff);
  }
}

// The boot sector mkfs.vfat writes for 64 MiB: FAT16, 4 sectors a cluster,
// 4 reserved, two FATs of 128 sectors and 512 root entries.
std::string fat16Boot() {
  std::string boot(512, '\0');
  put(&boot, 11, 512, 2);
  put(&boot, 13, 4, 1);
  put(&boot, 14, 4, 2);
  put(&boot, 16, 2, 1);
  put(&boot, 17, 512, 2);
  put(&boot, 22, 128, 2);
  put(&boot, 510, 0xaa55, 2);
  return boot;
}

TEST(FatLayoutTest, NamesEachPartOfAFat16Disk) {
  const auto layout = readFatLayout(fat16Boot());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->rootSectors, 32u);
  // The first and last sector of each region before the data, which starts at 4 + 2 * 128 + 32 =
  // 292. Sector 820 is 528 past that, 132 clusters, so number 134.
  const struct {
    std::uint64_t sector;
    const char* region;
  } cases[] = {
      {0, "reserved sectors"}, {3, "reserved sectors"}, {4, "first FAT"},
      {131, "first FAT"},      {132, "second FAT"},     {259, "second FAT"},
      {260, "root directory"}, {291, "root directory"}, {292, "cluster 2"},
      {296, "cluster 3"},      {299, "cluster 3"},      {820, "cluster 134"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fatRegion(*layout, c.sector * 512), c.region) << c.sector;
  }
}

// Three FATs of 1000 sectors follow the 4 reserved ones, so data starts at 3004 with no root
// directory between.
TEST(FatLayoutTest, Fat32KeepsItsRootInACluster) {
  std::string boot = fat16Boot();
  put(&boot, 17, 0, 2);  // no root entries
  put(&boot, 22, 0, 2);  // the FAT's size is the 32-bit one
  put(&boot, 36, 1000, 4);
  put(&boot, 16, 3, 1);
  const auto layout = readFatLayout(boot);
  ASSERT_TRUE(layout);
  EXPECT_EQ(fatRegion(*layout, 2500 * 512), "FAT 3");
  EXPECT_EQ(fatRegion(*layout, 3004 * 512), "cluster 2");
}

TEST(FatLayoutTest, RefusesWhatIsNoBootSector) {
  std::string noSignature = fat16Boot();
  put(&noSignature, 510, 0, 2);
  std::string oddSectors = fat16Boot();
  // 513 passes the minimum of 512, so the power-of-two test has to refuse it.
  put(&oddSectors, 11, 513, 2);
  std::string noFats = fat16Boot();
  put(&noFats, 16, 0, 1);
  for (const std::string& bytes :
       {std::string(512, '\0'), noSignature, oddSectors, noFats,
        fat16Boot().substr(0, 100)}) {
    EXPECT_FALSE(readFatLayout(bytes));
  }
}

}  // namespace
