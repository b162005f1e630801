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
