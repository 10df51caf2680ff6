#include "cross/util/config/user_identity.h"

#include "cross/util/base/handle.h"
#include "cross/util/base/scope_exit.h"
#include "cross/util/config/network_user.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/system/privilege.h"
#include "tests/support/child_process.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kGeneralSettings[] = "SOFTWARE\\Vantrell\\ProviderList\\default\\General";

TEST(UserIdentity, FallsBackToTheSystemAccount) {
  const QxStr& system = QwGetSystemAccountName();
  const struct {
    std::optional<QxStr> found;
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
    QxStr name = "before";
    EXPECT_EQ(QwPickUserName(c.found, c.size, name), c.result) << c.found.value_or("(none)").View();
    EXPECT_EQ(name, c.name);
  }
}

TEST(UserIdentity, FollowsTheConfiguredKind) {
  // The settings are the context's provider's.
  const TestContext context({{"ProviderId", kDefaultProviderId}});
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

  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 7);
  EXPECT_EQ(QwGetUserIdType(), UserIdType::kWindows);
}

QxStr SystemFolder() {
  QxStr folder;
  folder.ReleaseBuffer(GetSystemDirectoryA(folder.GetBuffer(MAX_PATH), MAX_PATH));
  return folder + '\\';
}

constexpr const char* kNetworkClients[] = {"netwin32.dll", "vnsapi32.dll"};
// Set for the child process that loads the network clients from the system folder.
constexpr char kClientsPlanted[] = "QXMIREL_NETWORK_CLIENTS_PLANTED";

// The network clients are the stand-ins of the test, which the environment steers.
void ExpectTheClientsOfTheSystemFolder() {
  const TestContext context({{"ProviderId", kDefaultProviderId}});
  const TestRegistry registry;
  QxClearErrors();
  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 1);
  SetEnvironmentVariableA("NDS_NAME", "CN=jdoe.OU=sales");
  QxStr name;
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, "jdoe.OU=sales");
  SetEnvironmentVariableA("NDS_NAME", "jdoe");
  EXPECT_EQ(QwGetNdsUserName(3), "jd");

  SetEnvironmentVariableA("NDS_FAIL", "NWDSWhoAmI");
  EXPECT_EQ(QwGetNdsUserName(260), std::nullopt);
  SetEnvironmentVariableA("NDS_FAIL", nullptr);
  const std::optional<QxErr> error = QxPopOldestError();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, kErrNovell);
  EXPECT_EQ(error->text, "Novell Error: NWDSWhoAmI - 8861");
  const auto open_contexts = reinterpret_cast<LONG(WINAPI*)()>(
      GetProcAddress(GetModuleHandleA("netwin32.dll"), "FixtureOpenContexts"));
  ASSERT_TRUE(open_contexts);
  EXPECT_EQ(open_contexts(), 0);

  SetRegDword(HKEY_LOCAL_MACHINE, kGeneralSettings, "UserIdType", 2);
  SetEnvironmentVariableA("VNS_NAME", "jdoe@sales@acme");
  SetEnvironmentVariableA("VNS_STATUS", "0x10000");
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, "jdoe@sales@acme");
  SetEnvironmentVariableA("VNS_STATUS", "1");
  EXPECT_TRUE(QwGetUserName(name));
  EXPECT_EQ(name, QwGetSystemAccountName());
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

// Found in the current folder the clients are never loaded, and from the system folder they are.
// A loaded library can't be deleted, so a child process loads them there, and once it has ended
// the test removes them: the Windows installation stays as the test found it.
TEST(UserIdentity, AsksTheNetworkClientsInTheSystemFolderOnly) {
  if (GetEnvironmentVariableA(kClientsPlanted, nullptr, 0)) {
    ExpectTheClientsOfTheSystemFolder();
    return;
  }
  const TestFolder planted;
  for (const char* client : kNetworkClients) {
    ASSERT_EQ(GetModuleHandleA(client), nullptr) << client;
    ASSERT_EQ(GetFileAttributesA((SystemFolder() + client).c_str()), INVALID_FILE_ATTRIBUTES)
        << client << " is in the system folder already";
    ASSERT_TRUE(CopyFileA(BuildPath(QxStr("tests\\") + client).c_str(),
                          planted.Path(client).c_str(), FALSE));
  }
  char current[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, current);
  ASSERT_TRUE(SetCurrentDirectoryA(planted.Path().c_str()));
  SetEnvironmentVariableA("NDS_NAME", "CN=jdoe");
  SetEnvironmentVariableA("VNS_NAME", "jdoe");
  EXPECT_EQ(QwGetNdsUserName(260), std::nullopt);
  EXPECT_EQ(QwGetVinesUserName(), std::nullopt);
  SetCurrentDirectoryA(current);

  const ScopeExit remove([] {
    for (const char* client : kNetworkClients) {
      const QxStr path = SystemFolder() + client;
      EXPECT_TRUE(DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) << client;
    }
  });
  for (const char* client : kNetworkClients) {
    EXPECT_EQ(GetModuleHandleA(client), nullptr) << client;
    ASSERT_TRUE(CopyFileA(planted.Path(client).c_str(), (SystemFolder() + client).c_str(), FALSE));
  }
  char program[MAX_PATH];
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  SetEnvironmentVariableA(kClientsPlanted, "1");
  const ChildResult child = RunChild(QxStr::Format("\"%s\" --gtest_brief=1 --gtest_filter=%s.%s",
                                                   program, test.test_suite_name(), test.name()));
  SetEnvironmentVariableA(kClientsPlanted, nullptr);
  EXPECT_EQ(child.exit_code, 0u) << child.output;
  EXPECT_THAT(child.output, testing::HasSubstr("[  PASSED  ] 1 test."));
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

TEST(Privilege, IsOnlyEnabledWhenTheTokenHoldsIt) {
  QxClearErrors();
  EXPECT_TRUE(QwEnablePrivilege("SeChangeNotifyPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  EXPECT_FALSE(QwEnablePrivilege("SeCreateTokenPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_NOT_ALL_ASSIGNED));
  EXPECT_FALSE(QwEnablePrivilege("SeNoSuchPrivilege", true));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_NO_SUCH_PRIVILEGE));
}

bool IsPrivilegeEnabled(const char* privilege) {
  UniqueHandle token;
  PRIVILEGE_SET asked = {1, PRIVILEGE_SET_ALL_NECESSARY, {}};
  BOOL enabled = FALSE;
  return OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()) &&
         LookupPrivilegeValueA(nullptr, privilege, &asked.Privilege[0].Luid) &&
         PrivilegeCheck(token.Get(), &asked, &enabled) && enabled;
}

TEST(Privilege, AScopeLeavesTheStateItFound) {
  // The token holds this one, and has it off until asked.
  constexpr char kBackup[] = "SeBackupPrivilege";
  for (const bool before : {true, false}) {
    ASSERT_TRUE(QwEnablePrivilege(kBackup, before));
    {
      const ScopedPrivilege scope(kBackup);
      EXPECT_TRUE(IsPrivilegeEnabled(kBackup));
    }
    EXPECT_EQ(IsPrivilegeEnabled(kBackup), before) << before;
  }
}

}  // namespace
