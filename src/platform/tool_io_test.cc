/*
 * Runs the block reader against real files in a temporary directory that is made for each test and
 * removed after it. A shared helper joins the blocks, so the tests compare whole contents, not
 * where the blocks fall.
 */
#include "platform/tool_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class BlockFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/tool-io-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Stops at the empty block that marks the end, but also at a read error, so a failed read shows
  // up as missing bytes. Each block is copied at once because the next call reuses the reader's
  // buffer.
  std::string readAll(BlockFileReader& file) {
    std::string all;
    std::string_view block;
    while (file.next(&block) && !block.empty()) all += block;
    return all;
  }

  std::string dir_;
};

TEST_F(BlockFileReaderTest, ReadsInBlocksAndAgainAfterRewind) {
  // 131077 bytes: two full blocks of 65536 and a tail of 5.
  std::string bytes(BlockFileReader::kBlockSize * 2 + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  std::ofstream(dir_ + "/f", std::ios::binary) << bytes;
  BlockFileReader file;
  ASSERT_TRUE(file.open(dir_ + "/f"));
  EXPECT_EQ(readAll(file), bytes);
  ASSERT_TRUE(file.rewind());
  EXPECT_EQ(readAll(file), bytes);
}

TEST_F(BlockFileReaderTest, RefusalsSayWhy) {
  BlockFileReader missing;
  EXPECT_FALSE(missing.open(dir_ + "/none"));
  EXPECT_EQ(missing.error(), "No such file or directory");
  BlockFileReader directory;
  // O_PATH can hold a directory, so this refusal comes from the file type check, not from a failed
  // open.
  EXPECT_FALSE(directory.open(dir_));
  EXPECT_EQ(directory.error(), "Is a directory");
}

TEST_F(BlockFileReaderTest, APipeCannotRewind) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  close(fds[1]);
  BlockFileReader file;
  ASSERT_TRUE(file.open("/dev/fd/" + std::to_string(fds[0])));
  close(fds[0]);
  EXPECT_FALSE(file.rewind());
  EXPECT_EQ(readAll(file), "abc");
}

// Standard input already read in part (a script's header taken off, say)
// is read, and read again, from where it stood.
TEST_F(BlockFileReaderTest, StandardInputFromWhereItStands) {
  std::ofstream(dir_ + "/f", std::ios::binary) << "headerbody";
  const int saved = dup(STDIN_FILENO);
  const int fd = open((dir_ + "/f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // The reader's duplicate descriptor shares this offset, so it starts after the 6 bytes of
  // "header".
  ASSERT_EQ(lseek(fd, 6, SEEK_SET), 6);
  ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
  close(fd);
  std::string first, second;
  {
    BlockFileReader file;
    // A plain test, not an ASSERT, which would return with standard input still replaced.
    if (file.openStandardInput()) {
      first = readAll(file);
      if (file.rewind()) second = readAll(file);
    }
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_EQ(first, "body");
  EXPECT_EQ(second, "body");
}

}  // namespace
