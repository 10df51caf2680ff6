#include <functional>

#include "collect/machine/machine.h"
#include "tests/collect/machine/machine_fixture.h"

namespace {

class FixHelper : public MachineFixture {
 protected:
  FixHelper() {
    machine_.SetAdminName("Ann Admin");
    InstallHelper();
  }
  ~FixHelper() override {
    for (const QxStr& file : machine_.GetCreatedFiles()) DeleteFileA(file.c_str());
  }

  QxStr Temp(const QxStr& name) const { return machine_.GetTempPath() + name; }

  // The product's "DirBin".
  QxStr Bin(const QxStr& name = {}) const { return folder_.Path("root\\bin\\" + name); }
  void InstallHelper() const {
    WriteFileBytes(Bin(kFixHelper), ReadFileBytes(BuildPath(kFixHelper)));
  }

  QxMachine machine_;
};

TEST_F(FixHelper, EachOperationHasItsCommandLine) {
  const QxStr source = folder_.Write("My Report.txt", "report");
  const std::string path(source.View());
  QxStr out;
  const struct {
    const char* name;
    std::function<bool()> run;
    std::string arguments;
  } cases[] = {
      {"hov", [&] { return machine_.RunFixHov("id7", 5, out, 2); },
       "/hov|/cm|2|/nc|/id|id7|/v|5|/user|bob"},
      {"phov", [&] { return machine_.RunFixPhov(source, out, 0); }, "/user|bob|/phov|" + path},
      {"install", [&] { return machine_.RunFixInstall(source); },
       "/s||/user|bob|/admin|Ann Admin|/i|" + path},
      // A path that names no file is left out.
      {"uninstall", [&] { return machine_.RunFixUninstall(folder_.Path("gone.txt")); },
       "/s||/user|bob|/admin|Ann Admin|/u"},
      {"install ahov", [&] { return machine_.RunFixInstallAhov(source, out, 1); },
       "/s||/user|bob|/admin|Ann Admin|/ahov|/cm|1|/i|" + path},
      {"uninstall ahov", [&] { return machine_.RunFixUninstallAhov(source, out, 0); },
       "/s||/user|bob|/admin|Ann Admin|/ahov|/u|" + path},
      {"publish", [&] { return machine_.RunFixPublish("the id", source); },
       "/id|the id|/user|bob|/pub|" + path},
      {"dqor", [&] { return machine_.RunFixDqor("the id", 4000000000u); },
       "/dqor|/id|the id|/v|4000000000|/user|bob"},
      {"label", [&] { return machine_.RunFixLabel("id", 3, "first label"); },
       "/label|first label|/id|id|/v|3|/user|bob"},
      {"gqor", [&] { return machine_.RunFixGqor("id", 3, out); }, "/gqor|/id|id|/v|3|/user|bob"},
  };
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_TRUE(c.run()) << c.name;
    expected.push_back(c.arguments);
  }
  EXPECT_EQ(HelperRuns(), expected);
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

TEST_F(FixHelper, RunsFromTheProductsDirectoryOnly) {
  // Beside the test program, where Windows would look for a bare name first, there is one too.
  ASSERT_FALSE(ReadFileBytes(BuildPath(kFixHelper)).empty());
  ASSERT_TRUE(DeleteFileA(Bin(kFixHelper).c_str()));
  EXPECT_FALSE(machine_.RunFixDqor("id", 1));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_FILE_NOT_FOUND));

  ASSERT_EQ(
      RegDeleteKeyValueA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
                         "ProgramRoot"),
      ERROR_SUCCESS);
  EXPECT_FALSE(machine_.RunFixInstall(folder_.Write("package.msi", "")));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_PATH_NOT_FOUND));
  EXPECT_THAT(HelperRuns(), testing::IsEmpty());
}

TEST_F(FixHelper, OutNamesAreUniqueAndRecorded) {
  const QxStr source = folder_.Write("sub\\Report.txt", "report");
  WriteFileBytes(Temp("Report.hov"), "taken");
  QxStr out;
  ASSERT_TRUE(machine_.RunFixPhov(source, out, 0));
  DeleteFileA(Temp("Report.hov").c_str());
  EXPECT_EQ(out, Temp("Report(1).hov"));
  EXPECT_EQ(ReadFileBytes(out), "output");

  ASSERT_TRUE(machine_.RunFixHov("issue", 12, out, 0));
  EXPECT_EQ(out, Temp("issue12.hov"));
  EXPECT_EQ(ReadFileBytes(out), "output");
  ASSERT_TRUE(machine_.RunFixGqor("issue", 1, out));
  EXPECT_EQ(ReadFileBytes(out), "output");
  EXPECT_EQ(machine_.GetCreatedFiles().GetCount(), 3u);

  // An id is no way into another directory; the helper still runs.
  EXPECT_EQ(machine_.MakeHovFileName("..\\escape", 1), std::nullopt);
  ASSERT_TRUE(machine_.RunFixHov("..\\escape", 1, out, 0));
  EXPECT_EQ(out, "");
  EXPECT_EQ(HelperRuns().size(), 4u);
}

TEST_F(FixHelper, ATemporaryFileThatCantBeMadeIsNone) {
  class WithMissingTempFolder : public QxMachine {
   public:
    explicit WithMissingTempFolder(QxStr folder) : folder_(std::move(folder)) {}
    QxStr GetTempPath(std::size_t) const override { return folder_; }

   private:
    QxStr folder_;
  } missing(folder_.Path("missing\\"));
  EXPECT_EQ(missing.MakeTempFileName(), std::nullopt);
  EXPECT_EQ(missing.GetCreatedFiles().GetCount(), 0u);

  const std::optional<QxStr> made = machine_.MakeTempFileName();
  ASSERT_TRUE(made);
  EXPECT_EQ(ReadFileBytes(*made), "");
  EXPECT_TRUE(machine_.GetCreatedFiles().Contains(*made));
}

TEST_F(FixHelper, ErrorsOfTheHelperOrBeforeFailTheRun) {
  const QxStr package = folder_.Write("package.msi", "");
  SetEnvironmentVariableA("QXFIX_RESULT", "1605,Unknown product\r\n5,Access denied\r\n");
  EXPECT_FALSE(machine_.RunFixInstall(package));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(1605u, 5u));
  EXPECT_FALSE(machine_.RunFixDqor("id", 1));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(1605u, 5u));

  SetEnvironmentVariableA("QXFIX_RESULT", nullptr);
  QxPushError(ERROR_ACCESS_DENIED, "before");
  EXPECT_FALSE(machine_.RunFixInstall(package));
  EXPECT_FALSE(machine_.RunFixDqor("id", 1));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(DWORD{ERROR_ACCESS_DENIED}));
  EXPECT_EQ(HelperRuns().size(), 4u);
}

TEST_F(FixHelper, AValueThatCouldLeaveItsQuotesRunsNothing) {
  const struct {
    const char* id;
    const char* user;
  } cases[] = {
      {"x\" /admin \"root", "bob"},
      {"id", "DOMAIN\\"},
      {"id", "bob\r\n/u"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(machine_.SetUser(c.user));
    EXPECT_FALSE(machine_.RunFixDqor(c.id, 1)) << c.id << c.user;
    EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_BAD_ARGUMENTS));
  }
  // Nor does a line too long to reach the helper whole.
  ASSERT_TRUE(machine_.SetUser("bob"));
  EXPECT_FALSE(machine_.RunFixLabel("id", 1, QxStr('x', 4096)));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_BAD_ARGUMENTS));
  EXPECT_THAT(HelperRuns(), testing::IsEmpty());
}

TEST_F(FixHelper, CopyTakesPathsAsWritten) {
  const QxStr source = folder_.Write("R&D (draft).txt", "draft");
  EXPECT_TRUE(machine_.CopyFile(source, folder_.Path("copy & keep.txt")));
  EXPECT_EQ(folder_.Read("copy & keep.txt"), "draft");

  // The shell would put a variable's value in place of these.
  const QxStr percent = folder_.Write("%windir%.txt", "odd");
  EXPECT_FALSE(machine_.CopyFileAlt(percent, folder_.Path("copy.txt")));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(ERROR_BAD_ARGUMENTS));
  EXPECT_FALSE(folder_.Has("copy.txt"));
}

TEST(FixOptions, FlagsBecomeSwitches) {
  const struct {
    long flags;
    const char* text;
  } cases[] = {
      {0, ""},
      {1, "/cm 1 "},
      {2, "/cm 2 /nc "},
      {static_cast<long>(0x80000000), "/cm -2147483648 "},
  };
  for (const auto& c : cases) EXPECT_EQ(QxFormatFixOptions(c.flags), c.text) << c.flags;
}

TEST(UniqueFileName, NumbersUpTo255) {
  const TestFolder folder;
  const QxStr directory = folder.Path();
  EXPECT_EQ(QxMakeUniqueFileName(directory, "a", ".hov"), directory + "a.hov");
  folder.Write("a.hov", "");
  folder.Write("a(1).hov", "");
  EXPECT_EQ(QxMakeUniqueFileName(directory, "a", ".hov"), directory + "a(2).hov");
  for (int number = 2; number <= 254; ++number)
    folder.Write(QxStr::Format("a(%d).hov", number), "");
  EXPECT_EQ(QxMakeUniqueFileName(directory, "a", ".hov"), directory + "a(255).hov");
  folder.Write("a(255).hov", "");
  EXPECT_EQ(QxMakeUniqueFileName(directory, "a", ".hov"), std::nullopt);
  EXPECT_EQ(QxMakeUniqueFileName(directory, QxStr('b', MAX_PATH), ".hov"), std::nullopt);
}

}  // namespace
