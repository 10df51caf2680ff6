// The README's short script, run as a reader would run it, against a folder that serves as the
// support server.
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

TEST(ReadmeScript, SendsAReportWithItsNoteToTheServer) {
  const RegisteredDll dll;
  const TestFolder server;
  ASSERT_TRUE(CreateDirectoryA(server.Path("issue").c_str(), nullptr));
  const QxStr root = server.Path().Slice(0, server.Path().GetLength() - 1);
  const ChildResult run = RunScript(
      "examples\\report.vbs",
      QxStr::Format("\"%s\" \"%s\"", root.c_str(), SourcePath("examples\\default.xml").c_str()));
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

}  // namespace
