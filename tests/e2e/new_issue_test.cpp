// A new report of this machine, made through the registered DLL from the example template.
#include <filesystem>
#include <map>
#include <sstream>

#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

// More than any file that a report leaves in the temporary folder.
constexpr std::uintmax_t kLeftOver = 1 << 20;

// The script's "name value" lines.
std::map<std::string, std::string> Answers(const std::string& output) {
  std::map<std::string, std::string> answers;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t blank = line.find(' ');
    answers[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
  }
  return answers;
}

TEST(NewIssue, MakesAReportOfThisMachineThatEndsAsACabinet) {
  const RegisteredDll dll;
  const TestFolder folder;
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\new_issue.vbs",
                QxStr::Format("\"%s\" \"%s\"", SourcePath("examples\\default.xml").c_str(),
                              folder.Path().Slice(0, folder.Path().GetLength() - 1).c_str()));
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  auto answers = Answers(run.output);
  EXPECT_TRUE(answers.contains("ok")) << run.output;

  char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof computer;
  GetComputerNameA(computer, &size);
  char user[MAX_PATH] = {};
  size = sizeof user;
  GetUserNameA(user, &size);
  EXPECT_TRUE(QxStr(answers["host"]).MatchNoCase(QxStr(computer) + "*")) << answers["host"];
  EXPECT_EQ(QxStr(answers["user"]).CompareNoCase(user), 0) << answers["user"];
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  EXPECT_TRUE(QxStr(answers["windows"]).Match("Windows*")) << answers["windows"];
  EXPECT_TRUE(QxStr(answers["build"]).Match(QxStr::Format("*%lu*", version.dwBuildNumber)))
      << answers["build"];
  EXPECT_GT(std::atoll(answers["memory"].c_str()), 0) << answers["memory"];
  EXPECT_EQ(answers["title"], "The printer does not print");

  // The control packed its new report when the script let it go.
  const QxStr id = answers["id"];
  EXPECT_TRUE(id.Match("[0-9a-f]*-*-*-*-*[0-9a-f]")) << id.c_str();
  EXPECT_EQ(id.GetLength(), 36u);
  EXPECT_FALSE(folder.Has(id + ".xml"));
  ASSERT_TRUE(folder.Has(id + ".cab"));
  EXPECT_EQ(
      RunUnixCommand(folder.Path(), "cabextract -q -d out " + std::string(id.c_str()) + ".cab"), 0);
  EXPECT_TRUE(folder.Has("out\\" + id + ".xml"));
}

TEST(NewIssue, WritesNoReportOverItsTemplateAndStillMakesOthers) {
  const RegisteredDll dll;
  const TestFolder folder;
  const std::string shipped = ReadFileBytes(SourcePath("examples\\default.xml"));
  const QxStr template_path = folder.Write("t.xml", shipped);
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\new_issue_named.vbs",
                QxStr::Format("\"%s\" \"%s\" T report", template_path.c_str(),
                              folder.Path().Slice(0, folder.Path().GetLength() - 1).c_str()));
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  auto answers = Answers(run.output);
  EXPECT_TRUE(QxStr(answers["T"]).Match("False *6976=The report *would replace the template*"))
      << run.output;
  EXPECT_EQ(answers["report"], "True ") << run.output;
  EXPECT_EQ(folder.Read("t.xml"), shipped);
  EXPECT_FALSE(folder.Has("t.cab"));
  EXPECT_TRUE(folder.Has("report.cab"));
}

// The error that heads the page's description names the template and what its fetch met. (Wine
// answers a server whose certificate it refuses with status 0 and no error, so that case is not
// here.)
TEST(NewIssue, SaysWhichTemplateFailedAndWhy) {
  const TestHttpServer server;
  const RegisteredDll dll;
  const TestFolder folder;
  const QxStr missing = folder.Path("missing.xml");
  const struct {
    QxStr location;
    QxStr shown;
    const char* why;
  } cases[] = {
      // Nothing listens on the discard port.
      {"http://127.0.0.1:9/t.xml", "http:\\\\127.0.0.1:9\\t.xml", "error 12029"},
      {missing, missing, "error 2: "},
      {server.HttpUrl("status/404/t.xml"), server.HttpUrl("status/404/t.xml"), "status 404"},
      {server.HttpUrl("endless"), server.HttpUrl("endless"),
       "the answer passed the limit of 256 MB"},
  };
  // Without its last backslash, which would escape the closing quotation mark.
  const QxStr issues = folder.Path().Slice(0, folder.Path().GetLength() - 1);
  for (const auto& c : cases) {
    const ChildResult run =
        RunScript("tests\\e2e\\scripts\\make_issue.vbs",
                  QxStr::Format("\"%s\" \"%s\"", c.location.c_str(), issues.c_str()));
    EXPECT_NE(run.exit_code, 0u) << run.output;
    QxStr shown = c.shown;
    shown.Replace('/', '\\');
    EXPECT_THAT(run.output, testing::StartsWith("failed: 80004005 (01)6960=Failed to get Caseloom "
                                                "template [" +
                                                std::string(shown) + "] - " + c.why))
        << run.output;
    EXPECT_THAT(run.output, testing::Not(testing::HasSubstr("6947")));
  }
  // Nor does any part of an answer stay behind.
  char temporary[MAX_PATH] = {};
  GetTempPathA(sizeof temporary, temporary);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(
           temporary, std::filesystem::directory_options::skip_permission_denied)) {
    if (!entry.is_regular_file()) continue;
    EXPECT_LT(entry.file_size(), kLeftOver) << entry.path().string();
  }
}

}  // namespace
