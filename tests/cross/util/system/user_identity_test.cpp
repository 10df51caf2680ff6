/*
 * Checks how a user's name is picked from a looked-up one, from the kind set in the registry and
 * from the process token, and how enabling a privilege reports failure. Expected names come from
 * GetUserNameA at run time, so the process has to run under an account other than SYSTEM. The kind
 * is read anew at each call, which lets one test change it between calls.
 */
#include "cross/util/system/user_identity.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/system/network_user.h"
#include "cross/util/system/privilege.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kGeneralSettings[] = "SOFTWARE\\Vantrell\\ProviderList\\default\\General";

TEST(UserIdentity, FallsBackToTheSystemAccount) {
  const QxStr& system = QwGetSystemAccountName();
  const struct {
    std::optional<QxStr> found;
    // Room for the terminating null is included: "alice" needs 6, and at 5 the call fails but
    // still gives the system account's name.
    std::size_t size;
    bool result;
    QxStr name;
  } cases[] = {
      {"alice", 6, true, "alice"},
      {"alice", 5, false, system},
      {"", 260, true, system},
      {std::nullopt, 260, true, system},
  };
  for (const auto& c : cases) {
    // A call that left the name alone would show as "before".
    QxStr name = "before";
    EXPECT_EQ(QwPickUserName(c.found, c.size, name), c.result) << c.found.value_or("(none)").View();
    EXPECT_EQ(name, c.name);
  }
}

TEST(UserIdentity, FollowsTheConfiguredKind) {
  const TestRegistry registry;
  char process_user[kMaxUserName];
  DWORD size = sizeof process_user;
  ASSERT_TRUE(GetUserNameA(process_user, &size));

  QxStr name;
  EXPECT_EQ(QwGetUserIdType(), UserIdType::kWindows);
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, process_user);

  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 3);
  EXPECT_EQ(QwGetUserIdType(), UserIdType::kSystem);
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, QwGetSystemAccountName());

  // Without the network's client, the name is the SYSTEM account's as well.
  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 1);
  // Emptied because it already holds the expected name from the call above.
  name.Empty();
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, QwGetSystemAccountName());
  // 7 is no known kind and reads as kWindows, the same as no value at all.
  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 7);
  EXPECT_EQ(QwGetUserIdType(), UserIdType::kWindows);
}

TEST(UserIdentity, KnowsTheProcesssAccount) {
  EXPECT_EQ(QwGetSystemAccountName(), "SYSTEM");
  const std::optional<TokenAccount> account = QwGetTokenAccount();
  ASSERT_TRUE(account);
  char process_user[kMaxUserName];
  DWORD size = sizeof process_user;
  ASSERT_TRUE(GetUserNameA(process_user, &size));
  EXPECT_EQ(account->name, process_user);
  EXPECT_EQ(QwGetUserDomain(), account->domain);
  EXPECT_FALSE(QwIsRunningAsSystem());
  EXPECT_TRUE(QwUserProfilesEnabled());
}

TEST(UserIdentity, TakesTheNdsUserAfterTheFirstEquals) {
  EXPECT_EQ(QwNdsUserFromDistinguishedName("CN=jdoe.OU=sales.O=acme", 260), "jdoe.OU=sales.O=acme");
  EXPECT_EQ(QwNdsUserFromDistinguishedName("jdoe", 260), "jdoe");
  // The size counts the null, so 3 leaves two characters.
  EXPECT_EQ(QwNdsUserFromDistinguishedName("CN=jdoe", 3), "jd");
}

TEST(Privilege, IsOnlyEnabledWhenTheTokenHoldsIt) {
  // The error list outlives a test, so earlier entries would be taken for this one's.
  QxClearErrors();
  EXPECT_TRUE(QwEnablePrivilege("SeChangeNotifyPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  // Windows knows this privilege but an ordinary token lacks it, unlike the unknown name below.
  EXPECT_FALSE(QwEnablePrivilege("SeCreateTokenPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_NOT_ALL_ASSIGNED));
  EXPECT_FALSE(QwEnablePrivilege("SeNoSuchPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_NO_SUCH_PRIVILEGE));
}

}  // namespace
