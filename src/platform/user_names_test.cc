#include "platform/user_names.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace {

TEST(UserNamesTest, NamesAUserTheSystemKnowsAndNoneForANumberAlone) {
  EXPECT_EQ(userName(0), std::optional<std::string>("root"));
  const struct passwd* self = getpwuid(geteuid());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(userName(geteuid()), std::optional<std::string>(self->pw_name));
  // A number no account holds, as a user made for one service may be.
  unsigned unnamed = 61234;
  while (getpwuid(unnamed) != nullptr) ++unnamed;
  EXPECT_EQ(userName(unnamed), std::nullopt);
}

// The ids a user's own process would have: those of the user database, or
// for a number no account holds, the group the caller gives and no others.
TEST(UserNamesTest, GivesTheGroupsOfAUsersOwnProcess) {
  const OtherUser root = loginIds(0, 4300);
  EXPECT_EQ(root.uid, 0u);
  EXPECT_EQ(root.gid, 0u);
  EXPECT_NE(std::find(root.groups.begin(), root.groups.end(), 0u),
            root.groups.end());
  unsigned unnamed = 61234;
  while (getpwuid(unnamed) != nullptr) ++unnamed;
  const OtherUser none = loginIds(unnamed, 4300);
  EXPECT_EQ(none.uid, unnamed);
  EXPECT_EQ(none.gid, 4300u);
  EXPECT_TRUE(none.groups.empty());
}

// A user whom the group database lists as a member of a group other than
// their own gets that group too, as at login. The test takes the first such
// member the host's database holds.
TEST(UserNamesTest, GivesTheOtherGroupsTheDatabaseListsAUserIn) {
  std::string name;
  uid_t uid = 0;
  gid_t own = 0;
  gid_t other = 0;
  setgrent();
  for (const struct group* g = getgrent(); g != nullptr && name.empty();
       g = getgrent()) {
    for (char* const* member = g->gr_mem; *member != nullptr; ++member) {
      const struct passwd* entry = getpwnam(*member);
      if (entry != nullptr && entry->pw_gid != g->gr_gid) {
        name = entry->pw_name;
        uid = entry->pw_uid;
        own = entry->pw_gid;
        other = g->gr_gid;
        break;
      }
    }
  }
  endgrent();
  if (name.empty()) {
    GTEST_SKIP() << "no user here is listed in a group beside their own";
  }
  SCOPED_TRACE(name);
  const OtherUser user = loginIds(uid, 4300);
  EXPECT_EQ(user.gid, own);
  for (const unsigned gid : {own, other}) {
    EXPECT_NE(std::find(user.groups.begin(), user.groups.end(), gid),
              user.groups.end())
        << gid;
  }
}

TEST(UserNamesTest, NamesAGroupTheSystemKnowsAndNoneForANumberAlone) {
  EXPECT_EQ(groupName(0), std::optional<std::string>("root"));
  const struct group* own = getgrgid(getegid());
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(groupName(getegid()), std::optional<std::string>(own->gr_name));
  unsigned unnamed = 61234;
  while (getgrgid(unnamed) != nullptr) ++unnamed;
  EXPECT_EQ(groupName(unnamed), std::nullopt);
}

}  // namespace
