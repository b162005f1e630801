// The built program beside a board kept for an emulator: the README's
// recipes for Wine, DOSBox and dosemu laid out by hand, and its first
// example of a drive elsewhere, each reaching the board's drive through
// links in dosdevices/ of a directory of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/support/board.h"
#include "tests/support/process_runner.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kCallers = 300;

// Lines 3 and 4 name the board's directory and bulletin on `drive`.
std::string config(char drive) {
  const std::string board = std::string(1, drive) + ":\\BBS\\";
  return "My Board\r\nSysop\r\n" + board + "\r\n" + board + "GEN\\STATES\r\n";
}

struct Link {
  const char* name;    // below the scratch root
  const char* target;  // a leading '/' means from the scratch root
};

struct Layout {
  const char* name;
  char letter;        // the drive the configuration names
  const char* drive;  // the directory the emulator shows as that drive
  const char* runIn;  // where VORMAK.CFG is and orvalmere runs
  std::vector<const char*> directories;
  std::vector<Link> links;
  bool loops;    // a walk that follows links comes back into itself
  bool earlier;  // a bulletin of an earlier run is there to be replaced
};

const Layout kLayouts[] = {
    // The prefix's own drive links, reached through one link to them.
    {"Wine",
     'C',
     "home/bbs/.wine/drive_c",
     "home/bbs/orvalmere",
     {"home/bbs/.wine/dosdevices", "home/bbs/orvalmere"},
     {{"home/bbs/.wine/dosdevices/c:", "../drive_c"},
      {"home/bbs/orvalmere/dosdevices", "/home/bbs/.wine/dosdevices"}},
     false,
     true},
    // A directory beside the one mounted as C:.
    {"DOSBox",
     'C',
     "home/bbs/dos",
     "home/bbs/orvalmere",
     {"home/bbs/orvalmere/dosdevices"},
     {{"home/bbs/orvalmere/dosdevices/c:", "/home/bbs/dos"}},
     false,
     true},
    {"dosemu",
     'C',
     "home/bbs/.dosemu/drive_c",
     "home/bbs/orvalmere",
     {"home/bbs/orvalmere/dosdevices"},
     {{"home/bbs/orvalmere/dosdevices/c:", "/home/bbs/.dosemu/drive_c"}},
     false,
     true},
    // What the DOSBox recipe avoids: the link made inside the drive itself
    // works, but leads back into its own parent.
    {"DOSBox link inside the drive",
     'C',
     "home/bbs/dos",
     "home/bbs/dos",
     {"home/bbs/dos/dosdevices"},
     {{"home/bbs/dos/dosdevices/c:", "/home/bbs/dos"}},
     true,
     true},
    // The README's first example: drive D: a link to a directory elsewhere,
    // where no bulletin is yet; both paths of the configuration go through
    // it.
    {"Drive D: elsewhere",
     'D',
     "elsewhere",
     "board",
     {"board/dosdevices"},
     {{"board/dosdevices/d:", "/elsewhere"}},
     false,
     false},
};

// The first directory a walk that follows links reaches twice on one path,
// as find -L reports "File system loop detected"; empty when there is none.
std::string firstLoop(const std::string& dir,
                      std::vector<std::pair<dev_t, ino_t>>& above) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  for (const auto& seen : above) {
    if (seen == id) return dir;
  }
  above.push_back(id);
  std::string loop;
  if (DIR* d = opendir(dir.c_str())) {
    while (struct dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      loop = firstLoop(dir + "/" + name, above);
      if (!loop.empty()) break;
    }
    closedir(d);
  }
  above.pop_back();
  return loop;
}

std::string firstLoop(const std::string& dir) {
  std::vector<std::pair<dev_t, ino_t>> above;
  return firstLoop(dir, above);
}

void makeDirectories(const TempDir& root, const std::string& path) {
  for (std::size_t slash = path.find('/'); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    root.makeDirectory(path.substr(0, slash));
  }
  root.makeDirectory(path);
}

void lay(const TempDir& root, const Layout& layout) {
  makeDirectories(root, std::string(layout.drive) + "/BBS/GEN");
  for (const char* dir : layout.directories) makeDirectories(root, dir);
  for (const Link& link : layout.links) {
    const std::string target =
        link.target[0] == '/' ? root.path() + link.target : link.target;
    ASSERT_EQ(symlink(target.c_str(), (root / link.name).c_str()), 0)
        << link.name;
  }
  root.write(std::string(layout.runIn) + "/VORMAK.CFG", config(layout.letter));
  const std::string board = std::string(layout.drive) + "/BBS/";
  root.write(board + "USERS.DAT",
             userRecords(std::vector<std::string>(kCallers, "212")));
  if (layout.earlier) root.write(board + "GEN/STATES.BBS", kEarlierBulletin);
}

}  // namespace

TEST(EmulatorLayoutsTest, BulletinLandsOnTheBoardsDrive) {
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    TempDir root;
    lay(root, layout);
    std::set<std::string> expected = root.listing();
    const std::string bulletinPath =
        std::string(layout.drive) + "/BBS/GEN/STATES.BBS";
    expected.insert(bulletinPath);

    ProgramResult result = runProgram(root / layout.runIn, {ORVALMERE_BIN});
    ASSERT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.out, "");
    // BBS\GEN\STATES.BBS on the drive, where the board shows it from;
    // nothing else new anywhere.
    const std::string bulletin = root.read(bulletinPath);
    EXPECT_EQ(bulletin.size(), 3207u);
    EXPECT_NE(bulletin.find(" NY @X1E  300 @X19"), std::string::npos);
    EXPECT_NE(bulletin.find(" Total                @X1E  300 "),
              std::string::npos);
    EXPECT_EQ(root.listing(), expected);

    const std::string loop = firstLoop(root.path());
    EXPECT_EQ(!loop.empty(), layout.loops) << loop;
  }
}
