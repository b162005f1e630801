#include "platform/host_path.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/in_directory.h"
#include "tests/support/temp_dir.h"

// From the root, the directories' links followed, the last part kept:
// a link that was refused is named, not where it leads.
TEST(HostPathTest, ResolvedFromTheRoot) {
  TempDir dir;
  dir.makeDirectory("drive");
  dir.makeDirectory("drive/BBS");
  dir.makeDirectory("dosdevices");
  ASSERT_EQ(symlink("../drive", (dir / "dosdevices/c:").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", (dir / "drive/BBS/LINK").c_str()), 0);
  char* real = realpath(dir.path().c_str(), nullptr);
  ASSERT_NE(real, nullptr);
  const std::string root = real;
  free(real);
  InDirectory here(dir.path());
  EXPECT_EQ(resolvedHostPath("dosdevices/c:/BBS/USERS.DAT"),
            root + "/drive/BBS/USERS.DAT");
  EXPECT_EQ(resolvedHostPath("dosdevices/c:/BBS/LINK"),
            root + "/drive/BBS/LINK");
  EXPECT_EQ(resolvedHostPath("dosdevices/c:/NO/SUCH/FILE"),
            root + "/drive/NO/SUCH/FILE");
  EXPECT_EQ(resolvedHostPath(root + "/dosdevices/c:"), root + "/dosdevices/c:");
  // A directory given as "." (a bulletin in the current directory) or "..".
  EXPECT_EQ(resolvedHostPath("."), root);
  EXPECT_EQ(resolvedHostPath("dosdevices/c:/BBS/."), root + "/drive/BBS");
  EXPECT_EQ(resolvedHostPath("dosdevices/c:/BBS/.."), root + "/drive");
}
