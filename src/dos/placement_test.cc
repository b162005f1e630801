/*
 * Runs the sticky-directory rule over statuses built in memory, so the tests need no real
 * directory and no root rights. Each table row sets the directory's mode and owner, the entry's
 * owner and the run's user, and is tried twice, once to read and once to replace. A refusal must
 * carry the right kind, path and reason. The second test covers the wording for an entry that is
 * itself a directory.
 */
#include "dos/placement.h"

#include <gtest/gtest.h>

#include <string>

#include "dos/refusal.h"

namespace {

constexpr unsigned kRun = 1000, kOwner = 2000, kOther = 3000;

// The sticky rule by what the run will do with an entry: read it, or
// replace it. Only root's entry in another's directory tells the two apart.
TEST(StickyPlacementTest, WhoseEntryTheRunMayReadOrReplace) {
  const struct {
    const char* name;
    // In octal, 01000 is the sticky bit, and 0020 or 0002 lets others write. 01755 has neither
    // write bit, so its row is not refused.
    unsigned mode;        // of the directory
    unsigned dirOwner;    // of the directory
    unsigned entryOwner;  // of what it holds
    // A run as root is held to the same rule: with user 0, an entry of 3000 in a directory of 2000
    // is still refused.
    unsigned runUser;
    bool reads;
    bool replaces;
  } kCases[] = {
      {"another's entry", 01777, kOwner, kOther, kRun, false, false},
      {"the owner's entry", 01777, kOwner, kOwner, kRun, true, true},
      {"the run's entry", 01777, kOwner, kRun, kRun, true, true},
      {"root's entry, another's directory", 01777, kOwner, 0, kRun, true,
       false},
      {"root's entry, root's directory", 01777, 0, 0, kRun, true, true},
      {"another's entry, root's directory", 01777, 0, kOther, kRun, false,
       false},
      {"another's entry, the run's directory", 01777, kRun, kOther, kRun, false,
       false},
      {"root's entry, run as root", 01777, kOwner, 0, 0, true, true},
      {"another's entry, run as root", 01777, kOwner, kOther, 0, false, false},
      {"another's entry, root's directory, run as root", 01777, 0, kOther, 0,
       false, false},
      {"the group may write", 01770, kOwner, kOther, kRun, false, false},
      {"only others may write", 01707, kOwner, 0, kRun, true, false},
      {"not sticky", 0777, kOwner, kOther, kRun, true, true},
      {"only the owner may write", 01755, kOwner, kOther, kRun, true, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FileStatus directory;
    directory.isDirectory = true;
    directory.mode = c.mode;
    directory.uid = c.dirOwner;
    FileStatus entry;
    entry.isRegular = true;
    entry.mode = 0644;
    entry.uid = c.entryOwner;
    const struct {
      EntryUse use;
      bool allowed;
    } kUses[] = {{EntryUse::kRead, c.reads}, {EntryUse::kReplace, c.replaces}};
    for (const auto& u : kUses) {
      SCOPED_TRACE(u.use == EntryUse::kRead ? "read" : "replace");
      const Refusal refusal =
          checkStickyPlacement(u.use, entry, directory, c.runUser, "GEN/X");
      if (u.allowed) {
        EXPECT_FALSE(refusal) << refusal->detail.reason;
        continue;
      }
      // Ends the test here if nothing was refused, as the lines below read through the refusal.
      ASSERT_TRUE(refusal);
      EXPECT_EQ(*refusal, FailureCode::kPathFileAccessError);
      EXPECT_EQ(refusal->detail.path, "GEN/X");
      EXPECT_EQ(refusal->detail.reason,
                "a file of " + describeUser(c.entryOwner) +
                    " in a sticky directory that others may write");
    }
  }
}

// A directory is named as one, so the operator knows what was refused.
TEST(StickyPlacementTest, ADirectoryIsNamedAsOne) {
  FileStatus directory;
  directory.isDirectory = true;
  directory.mode = 01777;
  directory.uid = kOwner;
  // The copy brings isDirectory along, which picks the words. The new owner matches neither the
  // run nor the directory's owner, so the entry is refused.
  FileStatus entry = directory;
  entry.uid = kOther;
  const Refusal refusal =
      checkStickyPlacement(EntryUse::kRead, entry, directory, kRun, "GEN");
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->detail.reason,
            "a directory of " + describeUser(kOther) +
                " in a sticky directory that others may write");
}

}  // namespace
