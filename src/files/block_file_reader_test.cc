#include "files/block_file_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/posix_disk.h"

namespace {

class BlockFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/block-file-reader-test-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string readAll(BlockFileReader& file) {
    std::string all;
    std::string_view block;
    while (file.next(&block) && !block.empty()) all += block;
    return all;
  }

  // Why the last call failed, as bbsview says it: the reason, else the
  // failure's message.
  static std::string why(const BlockFileReader& file) {
    if (!file.refusal()) return "";
    const Refused& refused = *file.refusal();
    return refused.detail.reason.empty() ? failureMessage(refused.kind())
                                         : refused.detail.reason;
  }

  PosixDisk disk_;
  std::string dir_;
};

TEST_F(BlockFileReaderTest, ReadsInBlocksAndAgainAfterRewind) {
  std::string bytes(BlockFileReader::kBlockSize * 2 + 5, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  std::ofstream(dir_ + "/f", std::ios::binary) << bytes;
  BlockFileReader file(disk_);
  ASSERT_FALSE(file.open(dir_ + "/f"));
  EXPECT_EQ(readAll(file), bytes);
  ASSERT_TRUE(file.rewind());
  EXPECT_EQ(readAll(file), bytes);
}

TEST_F(BlockFileReaderTest, RefusalsSayWhy) {
  BlockFileReader missing(disk_);
  EXPECT_TRUE(missing.open(dir_ + "/none"));
  EXPECT_EQ(why(missing), "No such file or directory");
  EXPECT_EQ(missing.refusal()->detail.path, dir_ + "/none");
  EXPECT_EQ(*missing.refusal(), FailureCode::kFileNotFound);
  BlockFileReader directory(disk_);
  EXPECT_TRUE(directory.open(dir_));
  EXPECT_EQ(why(directory), "Is a directory");
}

// A pipe on standard input is read once, and cannot go back.
TEST_F(BlockFileReaderTest, APipeCannotRewind) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ASSERT_EQ(write(fds[1], "abc", 3), 3);
  close(fds[1]);
  const int saved = dup(STDIN_FILENO);
  ASSERT_EQ(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);
  close(fds[0]);
  std::string read;
  bool rewound = true;
  {
    BlockFileReader file(disk_);
    if (!file.openStandardInput()) {
      rewound = file.rewind();
      read = readAll(file);
    }
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_FALSE(rewound);
  EXPECT_EQ(read, "abc");
}

// Only a plain file is opened by name. A FIFO (which would block until a writer
// came), a pipe or a device is refused without being opened.
TEST_F(BlockFileReaderTest, OnlyAPlainFileByName) {
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string pipeName = "/dev/fd/" + std::to_string(fds[0]);
  for (const std::string& name :
       {dir_ + "/fifo", pipeName, std::string("/dev/zero")}) {
    BlockFileReader file(disk_);
    EXPECT_TRUE(file.open(name)) << name;
    EXPECT_EQ(why(file), "not a plain file") << name;
  }
  close(fds[0]);
  close(fds[1]);
  // A link to a plain file is the file.
  std::ofstream(dir_ + "/f", std::ios::binary) << "abc";
  ASSERT_EQ(symlink("f", (dir_ + "/link").c_str()), 0);
  BlockFileReader linked(disk_);
  ASSERT_FALSE(linked.open(dir_ + "/link")) << why(linked);
  EXPECT_EQ(readAll(linked), "abc");
}

// A size limit. A larger regular file is refused when opened, anything else
// once it has given more. A rewind resets the count.
TEST_F(BlockFileReaderTest, RefusesMoreThanItsBound) {
  std::ofstream(dir_ + "/ten", std::ios::binary) << "0123456789";
  std::ofstream(dir_ + "/eleven", std::ios::binary) << "0123456789A";
  BlockFileReader ten(disk_, 10, "too long");
  ASSERT_FALSE(ten.open(dir_ + "/ten"));
  EXPECT_EQ(readAll(ten), "0123456789");
  ASSERT_TRUE(ten.rewind());
  EXPECT_EQ(readAll(ten), "0123456789");
  BlockFileReader eleven(disk_, 10, "too long");
  EXPECT_TRUE(eleven.open(dir_ + "/eleven"));
  EXPECT_EQ(why(eleven), "too long");

  const int saved = dup(STDIN_FILENO);
  const int zero = open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  ASSERT_EQ(dup2(zero, STDIN_FILENO), STDIN_FILENO);
  close(zero);
  bool opened = false;
  std::string error;
  {
    BlockFileReader endless(disk_, BlockFileReader::kBlockSize * 3, "too long");
    opened = !endless.openStandardInput();
    std::string_view block;
    while (endless.next(&block) && !block.empty()) {
    }
    error = why(endless);
  }
  dup2(saved, STDIN_FILENO);
  close(saved);
  EXPECT_TRUE(opened);
  EXPECT_EQ(error, "too long");
}

// Standard input already partly read (say, a script's header taken off) is
// read, and read again, from where it stood.
TEST_F(BlockFileReaderTest, StandardInputFromWhereItStands) {
  std::ofstream(dir_ + "/f", std::ios::binary) << "headerbody";
  const int saved = dup(STDIN_FILENO);
  const int fd = open((dir_ + "/f").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(lseek(fd, 6, SEEK_SET), 6);
  ASSERT_EQ(dup2(fd, STDIN_FILENO), STDIN_FILENO);
  close(fd);
  std::string first, second;
  {
    BlockFileReader file(disk_);
    if (!file.openStandardInput()) {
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
