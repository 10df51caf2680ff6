#include "cross/util/config/sid.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"

namespace {

TEST(Sid, WritesTheAuthorityInDecimalUnlessItsTopBytesAreSet) {
  const struct {
    SID_IDENTIFIER_AUTHORITY authority;
    std::vector<DWORD> parts;
    const char* text;
  } cases[] = {
      {SECURITY_NT_AUTHORITY, {18}, "S-1-5-18"},
      {SECURITY_NT_AUTHORITY, {21, 4000000000u, 1, 1000}, "S-1-5-21-4000000000-1-1000"},
      {{{0, 0, 0x12, 0x34, 0x56, 0x78}}, {1}, "S-1-305419896-1"},
      {{{0, 1, 0, 0, 0, 0xab}}, {}, "S-1-0x0001000000ab"},
  };
  for (const auto& c : cases) {
    SID_IDENTIFIER_AUTHORITY authority = c.authority;
    DWORD parts[8] = {};
    std::copy(c.parts.begin(), c.parts.end(), parts);
    UniqueResource<PSID, FreeSid> sid;
    ASSERT_TRUE(AllocateAndInitializeSid(&authority, c.parts.size(), parts[0], parts[1], parts[2],
                                         parts[3], parts[4], parts[5], parts[6], parts[7],
                                         sid.Put()));
    EXPECT_EQ(QwSidToText(sid.Get()), c.text);
  }
  BYTE invalid[SECURITY_MAX_SID_SIZE] = {9};
  EXPECT_EQ(QwSidToText(invalid), std::nullopt);
}

TEST(Sid, LooksAccountsUp) {
  QxClearErrors();
  EXPECT_EQ(QwGetAccountSidText("SYSTEM"), "S-1-5-18");
  EXPECT_EQ(QwGetAccountSidText("LOCAL SERVICE"), "S-1-5-19");
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  EXPECT_EQ(QwGetAccountSidText("no such account"), std::nullopt);
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_NONE_MAPPED));
}

}  // namespace
