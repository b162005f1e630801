#include "platform/user_names.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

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
