#include "cross/util/system/execute_command.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/system/process_launch.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

QxStr Chatter(int exit_code, const char* text, int milliseconds = 0) {
  return QxStr::Format("\"%s\" %d \"%s\" %d", BuildPath("chatter.exe").c_str(), exit_code, text,
                       milliseconds);
}

class ExecuteCommand : public testing::Test {
 protected:
  ExecuteCommand() { QxClearErrors(); }

  CommandOptions Capture(DWORD flags = 0) const {
    return {folder_.Path("out.txt"), folder_.Path("err.txt"), folder_.Path(), flags};
  }

  static void CALLBACK CountTick(HWND, UINT, UINT_PTR, DWORD) { ++ticks_; }

  static inline int ticks_ = 0;
  TestFolder folder_;
};

TEST_F(ExecuteCommand, CapturesTheChildsOutputAndExitCode) {
  EXPECT_EQ(VntlExecuteCommand(Chatter(7, "two words"), Capture()), 7u);
  EXPECT_EQ(folder_.Read("out.txt"), "two words");
  EXPECT_EQ(folder_.Read("err.txt"), "error: two words");
  // The wait flag overrides the flag that asks for none.
  EXPECT_EQ(VntlExecuteCommand(Chatter(3, "again"), Capture(kRunNoWait | kRunWait)), 3u);
  EXPECT_EQ(folder_.Read("out.txt"), "again");
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

TEST_F(ExecuteCommand, WithoutWaitingCapturesNothing) {
  const DWORD started = GetTickCount();
  EXPECT_EQ(VntlExecuteCommand(Chatter(5, "late", 3000), Capture(kRunNoWait)), 0u);
  EXPECT_LT(GetTickCount() - started, 2000u);
  EXPECT_FALSE(folder_.Has("out.txt"));
  EXPECT_FALSE(folder_.Has("err.txt"));
}

TEST_F(ExecuteCommand, OneMissingFileLeavesBothStreamsAlone) {
  CommandOptions options = Capture();
  options.error_file = folder_.Path("missing\\err.txt");
  EXPECT_EQ(VntlExecuteCommand(Chatter(0, "lost"), options), 0u);
  EXPECT_TRUE(folder_.Has("out.txt"));
  EXPECT_EQ(folder_.Read("out.txt"), "");
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_PATH_NOT_FOUND));
}

TEST_F(ExecuteCommand, KeepsDispatchingMessagesWhileItWaits) {
  ticks_ = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, CountTick);
  EXPECT_EQ(VntlExecuteCommand(Chatter(0, "slow", 500), Capture()), 0u);
  KillTimer(nullptr, timer);
  EXPECT_GT(ticks_, 2);
}

TEST_F(ExecuteCommand, ReportsWhatCannotStart) {
  EXPECT_EQ(VntlExecuteCommand(""), std::nullopt);
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  EXPECT_EQ(VntlExecuteCommand(QxStr::Format("\"%s\"", folder_.Path("none.exe").c_str())),
            std::nullopt);
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_FILE_NOT_FOUND));
}

TEST_F(ExecuteCommand, TheConsoleUsersWayStillStartsTheChild) {
  // Whether the console user's token may be had or not, the child runs.
  EXPECT_EQ(VntlExecuteCommand(Chatter(4, "console"),
                               Capture(kRunAsConsoleUser | kRunConsoleSession | kRunHidden)),
            4u);
  EXPECT_EQ(folder_.Read("out.txt"), "console");
}

TEST(CreateProcessVariantWrapper, RefusesIncompleteArguments) {
  QxClearErrors();
  char line[] = "x.exe";
  STARTUPINFOA startup = {};
  PROCESS_INFORMATION process = {};
  EXPECT_FALSE(CreateProcessVariantWrapper(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr,
                                           &startup, &process, 0));
  EXPECT_FALSE(CreateProcessVariantWrapper(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr,
                                           nullptr, &process, 0));
  EXPECT_FALSE(CreateProcessVariantWrapper(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr,
                                           &startup, &process, 0));
  std::vector<QxStr> texts;
  while (const std::optional<QxErr> error = QxPopOldestError()) {
    EXPECT_EQ(error->code, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    texts.push_back(error->text);
  }
  EXPECT_THAT(texts, testing::ElementsAre("ERROR_INVALID_PARAMETER",
                                          "StartupInfo and/or Process Info is empty",
                                          "Startupinfo is not initialized"));
}

TEST(CreateProcessVariantWrapper, PicksTheDesktopOnlyForTheConsoleUserBeforeVista) {
  constexpr DWORD kConsole = kRunAsConsoleUser | kRunConsoleSession;
  const struct {
    DWORD flags;
    int os_code;
    bool explorer;
    const char* desktop;
  } cases[] = {
      {kConsole, 6, true, kUserDesktop},     {kConsole, 7, false, kLogonDesktop},
      {kConsole, 8, true, nullptr},          {kConsole, 100, true, nullptr},
      {kRunAsConsoleUser, 6, true, nullptr}, {kRunConsoleSession, 6, true, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QwPickFallbackDesktop(c.flags, c.os_code, [&] { return c.explorer; }), c.desktop)
        << c.flags << " on " << c.os_code;
  }
}

// What each way of creating the child was given as its desktop.
struct DesktopsSeen {
  std::optional<std::string> console_user;
  std::optional<std::string> fallback;
};
DesktopsSeen desktops_seen;

std::string DesktopOf(const STARTUPINFOA* startup) {
  return startup->lpDesktop ? startup->lpDesktop : "";
}

BOOL WINAPI RefusedAsUser(HANDLE, const char*, char*, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*,
                          BOOL, DWORD, void*, const char*, STARTUPINFOA* startup,
                          PROCESS_INFORMATION*) {
  desktops_seen.console_user = DesktopOf(startup);
  SetLastError(ERROR_PRIVILEGE_NOT_HELD);
  return FALSE;
}

BOOL WINAPI WatchedCreate(const char* application, char* line, SECURITY_ATTRIBUTES* process,
                          SECURITY_ATTRIBUTES* thread, BOOL inherit, DWORD flags, void* environment,
                          const char* directory, STARTUPINFOA* startup,
                          PROCESS_INFORMATION* information) {
  desktops_seen.fallback = DesktopOf(startup);
  return CreateProcessA(application, line, process, thread, inherit, flags, environment, directory,
                        startup, information);
}

TEST(CreateProcessVariantWrapper, AFallbackAfterTheConsoleUsersWayLeavesTheDesktopToTheSystem) {
  ProcessCreationCalls& calls = QwProcessCreationCalls();
  const ProcessCreationCalls saved = calls;
  calls = {RefusedAsUser, WatchedCreate};
  desktops_seen = {};
  std::string line(Chatter(0, "fallback").View());
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  const bool created = CreateProcessVariantWrapper(
      nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, &startup, &process,
      kRunAsConsoleUser | kRunConsoleSession | kRunHidden);
  calls = saved;
  ASSERT_TRUE(created);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  // This process may act for the console user here, so the first way was tried, with a desktop.
  EXPECT_EQ(desktops_seen.console_user, kUserDesktop);
  EXPECT_EQ(desktops_seen.fallback, "");
  EXPECT_EQ(startup.lpDesktop, nullptr);
}

}  // namespace
