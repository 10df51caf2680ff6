#include "cross/util/config/user_hive.h"

#include "cross/util/config/context.h"
#include "cross/util/config/sid.h"
#include "cross/util/diagnostics/error_list.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kProfileList[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList\\";
constexpr char kServiceSid[] = "S-1-5-19";

// A user hive in the form this Windows loads.
constexpr char kHive[] =
    "WINE REGISTRY Version 2\n"
    "\n"
    "[Software\\\\Fixture] 1700000000\n"
    "\"Greeting\"=\"hello\"\n";

class UserHive : public testing::Test {
 protected:
  UserHive() {
    QxClearErrors();
    ForgetUser();
  }
  ~UserHive() override {
    QwUnloadCurrentUserHive();
    ForgetUser();
  }

  static void ForgetUser() {
    for (const char* key : {"UserName", "OSUserName", "SID", "HKCU", "HKLM"}) {
      ZkcSetContextValue(key, {});
    }
  }

  // A profile of the account with a hive in its folder.
  void AddProfile(const char* account, const QxStr& sid_text) const {
    folder_.Write("profile\\ntuser.dat", kHive);
    SetRegString(HKEY_LOCAL_MACHINE, kProfileList + sid_text, "ProfileImagePath",
                 folder_.Path("profile"));
    const std::optional<Bytes> sid = QwGetAccountSid(account);
    ASSERT_TRUE(sid);
    SetRegData(HKEY_LOCAL_MACHINE, kProfileList + sid_text, "Sid", REG_BINARY, AsText(*sid));
  }

  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
};

TEST_F(UserHive, FindsTheHiveFileOfAProfile) {
  SetRegData(HKEY_LOCAL_MACHINE, kProfileList + QxStr("S-1-5-21-1"), "ProfileImagePath",
             REG_EXPAND_SZ, "%SystemDrive%\\nowhere");
  EXPECT_EQ(QwGetUserHiveFile("S-1-5-21-1"), "C:\\nowhere\\ntuser.dat");
  const QxStr file = folder_.Write("custom.dat", "");
  SetRegString(HKEY_LOCAL_MACHINE, kProfileList + QxStr("S-1-5-21-2"), "ProfileImagePath", file);
  EXPECT_EQ(QwGetUserHiveFile("S-1-5-21-2"), file);
  EXPECT_EQ(QwGetUserHiveFile("S-1-5-21-3"), std::nullopt);
}

TEST_F(UserHive, SwitchesToAnotherAccountsOwnHive) {
  AddProfile("LOCAL SERVICE", kServiceSid);
  QwGetCurrentUserSid();  // the process's user is current before
  ASSERT_TRUE(QwSetCurrentUser("LOCAL SERVICE"));
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  EXPECT_EQ(ZkcGetContextValue("UserName"), "LOCAL SERVICE");
  EXPECT_EQ(ZkcGetContextValue("OSUserName"), "LOCAL SERVICE");
  EXPECT_EQ(ZkcGetContextValue("SID"), kServiceSid);
  EXPECT_EQ(QwGetUserHiveKeyName(), QxStr("HKU\\") + kServiceSid);
  EXPECT_EQ(RegKey::Open(ZkcGetUserRoot(), "Software\\Fixture", KEY_READ).ReadString("Greeting"),
            "hello");

  // The same user in other letters changes nothing.
  EXPECT_TRUE(QwSetCurrentUser("local service"));
  EXPECT_EQ(ZkcGetContextValue("UserName"), "LOCAL SERVICE");

  EXPECT_TRUE(QwUnloadCurrentUserHive());
  EXPECT_EQ(ZkcGetUserRoot(), HKEY_CURRENT_USER);
  EXPECT_EQ(ZkcGetContextValue("UserName"), "");
  EXPECT_FALSE(RegKey::Open(HKEY_USERS, kServiceSid, KEY_READ));
}

TEST_F(UserHive, LeavesNoCurrentUserWhenTheSwitchFails) {
  EXPECT_FALSE(QwSetCurrentUser("no such account"));
  EXPECT_EQ(QxGetLastError().value().code, kErrNoSidForUser);
  EXPECT_EQ(ZkcGetContextValue("UserName"), "");
  QxClearErrors();

  // An account without a profile has no hive, so no key under HKEY_USERS either.
  EXPECT_FALSE(QwSetCurrentUser("NETWORK SERVICE"));
  const std::optional<QxErr> error = QxGetLastError();
  EXPECT_EQ(error.value().code, kErrNoKeyForSid);
  EXPECT_EQ(error.value().text, "Unable to find user key for SID: NETWORK SERVICE, S-1-5-20\n");
  EXPECT_EQ(ZkcGetUserRoot(), HKEY_CURRENT_USER);
  EXPECT_EQ(ZkcGetContextValue("SID"), "");
}

TEST_F(UserHive, LeavesTheSystemKindAlone) {
  SetRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\default\\General",
              "UserIdType", 3);
  ZkcSetContextValue("UserName", "someone");
  EXPECT_TRUE(QwSetCurrentUser("LOCAL SERVICE"));
  EXPECT_EQ(ZkcGetContextValue("UserName"), "someone");
  EXPECT_EQ(ZkcGetUserRoot(), HKEY_CURRENT_USER);
}

}  // namespace
