// The README's short script, run as a reader would run it, against a folder that serves as the
// support server.
#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

QxStr FolderArgument(const TestFolder& folder) {
  return folder.Path().Slice(0, folder.Path().GetLength() - 1);
}

ChildResult RunReadmeScript(const QxStr& server, const QxStr& spec_file) {
  return RunScript("examples\\report.vbs",
                   QxStr::Format("\"%s\" \"%s\"", server.c_str(), spec_file.c_str()));
}

TEST(ReadmeScript, IsTheExampleScriptWhole) {
  const std::string readme = ReadFileBytes(SourcePath("README.md"));
  const std::size_t start = readme.find("```vb\n");
  ASSERT_NE(start, std::string::npos);
  const std::size_t body = start + sizeof "```vb\n" - 1;
  const std::string shown = readme.substr(body, readme.find("```\n", body) - body);
  // The file opens with a line on how to run it, which the README says in its own words.
  const std::string script = ReadFileBytes(SourcePath("examples\\report.vbs"));
  EXPECT_EQ(shown, script.substr(script.find('\n') + 1));
}

TEST(ReadmeScript, SendsAReportWithItsNoteToTheServer) {
  const RegisteredDll dll;
  const TestFolder server;
  ASSERT_TRUE(CreateDirectoryA(server.Path("issue").c_str(), nullptr));
  const ChildResult run =
      RunReadmeScript(FolderArgument(server), SourcePath("examples\\default.xml"));
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  // "Sent ID: True, the server answered ..."
  ASSERT_TRUE(run.output.starts_with("Sent ")) << run.output;
  const std::string id = run.output.substr(5, run.output.find(':') - 5);
  EXPECT_THAT(run.output, testing::HasSubstr(": True,"));
  EXPECT_EQ(server.List("issue"), std::vector<QxStr>{QxStr(id) + ".cab"});
  // The note and the machine arrive; what was not chosen stays behind.
  ASSERT_EQ(RunUnixCommand(server.Path("issue\\"), "cabextract -q -d out " + id + ".cab"), 0);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  EXPECT_EQ(RunUnixCommand(
                server.Path("issue\\"),
                "python3 '" + checker + "' out/" + id +
                    ".xml +Kl_Machine -Kl_Browser 'Notes/User/Text=It stopped after the update'"),
            0);
}

// What stopped the script is what it prints, not the error of a later step.
TEST(ReadmeScript, StopsAtTheFirstFailureAndSaysWhatItWasDoing) {
  const TestHttpServer web;
  const RegisteredDll dll;
  const TestFolder server;
  ASSERT_TRUE(CreateDirectoryA(server.Path("issue").c_str(), nullptr));
  using testing::HasSubstr;
  const struct {
    QxStr spec_file;
    testing::Matcher<const std::string&> error;  // the template's error
  } kCases[] = {
      // A local template that isn't there is named, as a fetched one is.
      {server.Path("missing.xml"), HasSubstr("6960=Failed to get Caseloom template [" +
                                             std::string(server.Path("missing.xml")) + "]")},
      {web.HttpUrl("files/missing.xml"), HasSubstr("files\\missing.xml] - status 404")},
  };
  for (const auto& [spec_file, error] : kCases) {
    const ChildResult run = RunReadmeScript(FolderArgument(server), spec_file);
    EXPECT_EQ(run.exit_code, 1u) << run.output;
    EXPECT_TRUE(run.output.starts_with("Failed to make the report: (01)")) << run.output;
    EXPECT_THAT(run.output, error);
    EXPECT_THAT(run.output, testing::Not(HasSubstr("Invalid parameter")));
  }
  EXPECT_EQ(server.List("issue"), std::vector<QxStr>{});
}

}  // namespace
