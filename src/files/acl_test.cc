#include "files/acl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/attributes.h"

namespace {

using E = AclEntry;

// What setfacl makes of "u::rw,u:4242:r,g::r,m::rw,o::-".
std::string granting(std::uint16_t group, std::uint16_t mask) {
  return aclBytes({{E::kOwner, 6},
                   {E::kUser, 4, 4242},
                   {E::kOwningGroup, group},
                   {E::kGroup, 6, 4343},
                   {E::kMask, mask},
                   {E::kOther, 0}});
}

// With an ACL, the group's entry goes and the mask stays as the mode's
// group bits. Without a mask, or without an ACL, the group bits go.
TEST(AclTest, TheOwningGroupGetsNothing) {
  const std::string kNoMask =
      aclBytes({{E::kOwner, 6}, {E::kOwningGroup, 6}, {E::kOther, 4}});
  const struct {
    const char* name;
    FileAccess given;
    FileAccess cleared;
  } kCases[] = {
      {"mode bits alone", {0664, std::nullopt}, {0604, std::nullopt}},
      {"no group bits to clear", {0600, std::nullopt}, {0600, std::nullopt}},
      {"an ACL with a mask", {0660, granting(4, 6)}, {0660, granting(0, 6)}},
      {"an ACL without a mask",
       {0664, kNoMask},
       {0604,
        aclBytes({{E::kOwner, 6}, {E::kOwningGroup, 0}, {E::kOther, 4}})}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::optional<FileAccess> cleared = withoutOwningGroup(c.given);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->mode, c.cleared.mode);
    EXPECT_EQ(cleared->acl, c.cleared.acl);
  }
}

// A new file's ACL keeps the named entries and the owning group's entry
// where there is a mask: only the mask limits them.
TEST(AclTest, ANewFileTakesTheDefaultAclCutToItsCreateMode) {
  const struct {
    const char* name;
    std::string defaultAcl;
    unsigned createMode;
    std::string inherited;
  } kCases[] = {
      {"a named user and a mask",
       aclBytes({{E::kOwner, 7},
                 {E::kUser, 7, 4242},
                 {E::kOwningGroup, 5},
                 {E::kMask, 7},
                 {E::kOther, 5}}),
       0666,
       aclBytes({{E::kOwner, 6},
                 {E::kUser, 7, 4242},
                 {E::kOwningGroup, 5},
                 {E::kMask, 6},
                 {E::kOther, 4}})},
      {"no mask: the owning group is cut",
       aclBytes({{E::kOwner, 7}, {E::kOwningGroup, 7}, {E::kOther, 3}}), 0640,
       aclBytes({{E::kOwner, 6}, {E::kOwningGroup, 4}, {E::kOther, 0}})},
      {"the mask cut, the named entries not",
       aclBytes({{E::kOwner, 7},
                 {E::kUser, 7, 4242},
                 {E::kOwningGroup, 7},
                 {E::kGroup, 5, 4343},
                 {E::kMask, 7},
                 {E::kOther, 5}}),
       0640,
       aclBytes({{E::kOwner, 6},
                 {E::kUser, 7, 4242},
                 {E::kOwningGroup, 7},
                 {E::kGroup, 5, 4343},
                 {E::kMask, 4},
                 {E::kOther, 0}})},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inheritedAcl(c.defaultAcl, c.createMode),
              std::optional<std::string>(c.inherited));
  }
}

// Bytes of another version, cut short, or lacking an entry the host always
// writes are no ACL.
TEST(AclTest, BytesThatAreNoAclAreRefused) {
  const std::string good = granting(4, 6);
  std::string otherVersion = good;
  otherVersion[0] = 1;
  const std::string kLacking[] = {
      otherVersion,
      good.substr(0, good.size() - 3),
      "",
      aclBytes({{E::kOwner, 6}, {E::kMask, 6}}),
  };
  for (const std::string& bytes : kLacking) {
    EXPECT_EQ(withoutOwningGroup({0660, bytes}), std::nullopt);
    EXPECT_EQ(inheritedAcl(bytes, 0666), std::nullopt);
  }
}

}  // namespace
