#include "collect/machine/job.h"

#include <cstdlib>

#include "cross/util/system/run_flags.h"
#include "tests/collect/machine/machine_fixture.h"
#include "tests/support/stand_in_service.h"

namespace {

QxStr Chatter(int exit_code, const char* text, int milliseconds = 0) {
  return QxStr::Format("\"%s\" %d \"%s\" %d", BuildPath("chatter.exe").c_str(), exit_code, text,
                       milliseconds);
}

TEST(JobRunFlags, FollowTheOptionsAndTheRoute) {
  const struct {
    DWORD options;
    DWORD console_session;
    bool shell;
    DWORD flags;
  } cases[] = {
      {0, 1, false, 0},
      {kJobNoWait | kJobMinimized | kJobHidden, 0, false, kRunNoWait | kRunMinimized | kRunHidden},
      {kJobConsoleSession, 0, false, kRunConsoleSession},
      // On the service's route the console session follows the argument's bit 0 instead.
      {kJobConsoleSession | kJobServiceFirst, 0, false, kRunAsConsoleUser},
      {kJobServiceFirst, 1, false, kRunAsConsoleUser | kRunConsoleSession},
      {kJobServiceFirst, 2, false, kRunAsConsoleUser},
      {kJobServiceInConsole, 0, false, kRunAsConsoleUser | kRunConsoleSession},
      {0, 0, true, kRunHidden},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QxJobRunFlags(c.options, c.console_session, c.shell), c.flags)
        << std::hex << c.options << " " << c.console_session;
  }
}

TEST(JobCommandLine, QuotesTheArgumentOrRefusesIt) {
  QxClearErrors();
  char system[MAX_PATH] = {};
  char windows[MAX_PATH] = {};
  ASSERT_NE(GetSystemDirectoryA(system, MAX_PATH), 0u);
  ASSERT_NE(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
  // The interpreter by its full path, never by a name that the working folder could answer.
  const QxStr cmd = QxStr(system) + "\\cmd.exe /c ";
  const QxStr command_com = QxStr(windows) + "\\command.com /c ";
  const struct {
    const char* command;
    const char* argument;
    bool shell;
    Platform platform;
    std::optional<QxStr> line;
  } cases[] = {
      {"copy a b", "", true, Platform::kNt, cmd + "copy a b"},
      {"copy a b", "", true, Platform::kWin9x, command_com + "copy a b"},
      {"tool.exe /x", "C:\\My Files\\a.txt", false, Platform::kNt,
       "tool.exe /x \"C:\\My Files\\a.txt\""},
      // Quoted, the interpreter takes these as they are.
      {"type", "a & b|c.txt", true, Platform::kNt, cmd + "type \"a & b|c.txt\""},
      {"tool.exe", "100%.txt", false, Platform::kNt, "tool.exe \"100%.txt\""},
      // These would end the quotes early, or start another command.
      {"tool.exe", "a\" /evil \"b", false, Platform::kNt, std::nullopt},
      {"tool.exe", "C:\\dir\\", false, Platform::kNt, std::nullopt},
      {"tool.exe", "a\nb", false, Platform::kNt, std::nullopt},
      {"type", "%windir%", true, Platform::kNt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QxJobCommandLine(c.command, c.argument, c.shell, c.platform), c.line) << c.argument;
    EXPECT_EQ(TakeErrorCodes(),
              c.line ? std::vector<DWORD>{} : std::vector<DWORD>{ERROR_BAD_ARGUMENTS});
  }
}

class Jobs : public MachineFixture {
 protected:
  QxStr Logs(const QxStr& name = {}) const { return folder_.Path("server\\state\\logs\\" + name); }
};

TEST_F(Jobs, AnEmptyCommandRunsNothing) {
  QxJob job;
  EXPECT_TRUE(job.Run(0, 0, true, true));
  EXPECT_THAT(folder_.List(), testing::IsEmpty());
}

TEST_F(Jobs, NamesItsCaptureFilesInTheLogsDirectory) {
  QxJob job;
  job.SetCommand(Chatter(3, "hello"));
  job.SetKeepCaptureFiles(true);
  ASSERT_TRUE(job.Run(0, 0, true, true));
  EXPECT_EQ(job.GetExitCode(), 3u);
  const QxStr out = job.GetStdoutFile();
  const QxStr err = job.GetStderrFile();
  EXPECT_TRUE(QwStrStartsWith(out, Logs("out"), Case::kIgnore)) << out.c_str();
  EXPECT_TRUE(QwStrStartsWith(err, Logs("err"), Case::kIgnore)) << err.c_str();
  EXPECT_EQ(ReadFileBytes(out), "hello");
  EXPECT_EQ(ReadFileBytes(err), "error: hello");

  QxJob named;
  named.SetCommand(Chatter(0, "named"));
  named.SetLogName("n");
  ASSERT_TRUE(named.Run(0, 0, true, true));
  EXPECT_EQ(named.GetStdoutFile(), Logs("n.out"));
  EXPECT_EQ(named.GetStderrFile(), Logs("n.err"));
  // Not kept.
  EXPECT_FALSE(folder_.Has("server\\state\\logs\\n.out"));
}

TEST_F(Jobs, ItsArgumentIsQuoted) {
  const QxStr argument = folder_.Write("two words.txt", "");
  QxJob job;
  job.SetCommand(QxStr::Format("\"%s\" first", BuildPath("qxfix.exe").c_str()));
  job.SetArgument(argument);
  ASSERT_TRUE(job.Run(0, 0, false, false));
  EXPECT_THAT(HelperRuns(), testing::ElementsAre("first|" + std::string(argument.View())));

  job.SetArgument(folder_.Path());
  EXPECT_FALSE(job.Run(0, 0, false, false));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_BAD_ARGUMENTS));
  EXPECT_EQ(HelperRuns().size(), 1u);
}

TEST_F(Jobs, AnEmptyCaptureFileGoesEvenWhenKept) {
  QxJob job;
  job.SetCommand(QxStr::Format("\"%s\"", BuildPath("qxfix.exe").c_str()));
  job.SetKeepCaptureFiles(true);
  job.SetStdoutFile(folder_.Path("out.txt"));
  job.SetStderrFile(folder_.Path("err.txt"));
  ASSERT_TRUE(job.Run(0, 0, true, true));
  EXPECT_EQ(folder_.Read("out.txt"), "output");
  EXPECT_FALSE(folder_.Has("err.txt"));
}

TEST_F(Jobs, NotWaitingReturnsAtOnceWithExitCodeZero) {
  QxJob job;
  job.SetCommand(Chatter(5, "late", 3000));
  job.SetOptions(kJobNoWait);
  const DWORD started = GetTickCount();
  ASSERT_TRUE(job.Run(0, 0, false, false));
  EXPECT_LT(GetTickCount() - started, 2000u);
  EXPECT_EQ(job.GetExitCode(), 0u);
  EXPECT_TRUE(job.WasNotWaited());
}

TEST_F(Jobs, WithoutAServiceTheServicesJobRunsHere) {
  QxJob job;
  job.SetCommand(Chatter(9, "direct"));
  job.SetOptions(kJobServiceInConsole);
  ASSERT_TRUE(job.Run(0, 0, false, false));
  EXPECT_EQ(job.GetExitCode(), 9u);
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

TEST_F(Jobs, ACommandThatCannotStartIsReportedOnce) {
  QxJob job;
  job.SetCommand(QxStr::Format("\"%s\"", folder_.Path("none.exe").c_str()));
  EXPECT_FALSE(job.Run(0, 0, true, true));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_FILE_NOT_FOUND));
  // The capture files it named are gone again.
  EXPECT_THAT(folder_.List("server\\state\\logs"), testing::IsEmpty());
}

TEST(JobService, RunsTheJobWithTheConsoleSessionAsAsked) {
  const struct {
    DWORD options;
    DWORD console_session;
    const char* flags;
  } cases[] = {
      {kJobServiceFirst, 0, "0x40"},
      {kJobServiceFirst | kJobHidden, 1, "0x54"},
      {kJobServiceInConsole, 0, "0x50"},
  };
  for (const auto& c : cases) {
    const QxStr provider = NewProviderId();
    const TestContext context{{"ProviderId", provider}};
    const StandInService service(provider, "pipe result=42");
    QxJob job;
    job.SetCommand("fix.exe /x");
    job.SetOptions(c.options);
    ASSERT_TRUE(job.Run(0, c.console_session, false, false));
    EXPECT_EQ(job.GetExitCode(), 42u);
    // The first request is the job's, and holds its run flags.
    const std::vector<RequestFields> requests = service.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].at("commandline"), "fix.exe /x");
    EXPECT_EQ(requests[0].at("flags"), c.flags) << c.options;
  }
}

bool FirstJobAddsTheBinDirectory() {
  const TestContext context{{"ProviderId", "acme"}};
  const TestRegistry registry;
  const TestFolder folder;
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
               "ProgramRoot", folder.Path());
  _putenv("path=C:\\windows");
  const QxJob first;
  return std::getenv("path") == "C:\\windows;" + folder.Path("bin\\");
}

// In a process of its own, where no job has run before.
TEST(JobPathDeathTest, TheFirstJobOfAProcessAddsTheBinDirectory) {
  EXPECT_EXIT(std::exit(FirstJobAddsTheBinDirectory() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(JobPath, TheDirectoryIsAppendedOnce) {
  const QxJob first;
  const std::string saved = std::getenv("path") ? std::getenv("path") : "";
  _putenv("path=");
  QxAppendToPath("C:\\bin\\");
  EXPECT_STREQ(std::getenv("path"), ";C:\\bin\\");
  // Only the process's first job extends it.
  const QxJob second;
  EXPECT_STREQ(std::getenv("path"), ";C:\\bin\\");
  _putenv(("path=" + saved).c_str());
}

TEST(JobFiles, OnlyAnOpenFileWithNothingInItIsEmpty) {
  const TestFolder folder;
  const QxStr empty = folder.Write("empty", "");
  const QxStr full = folder.Write("full", "x");
  const QxStr missing = folder.Path("missing");
  const QxStr none;
  EXPECT_FALSE(QxIsFileEmpty(nullptr));
  EXPECT_FALSE(QxIsFileEmpty(&none));
  EXPECT_FALSE(QxIsFileEmpty(&missing));
  EXPECT_FALSE(QxIsFileEmpty(&full));
  EXPECT_TRUE(QxIsFileEmpty(&empty));
}

}  // namespace
