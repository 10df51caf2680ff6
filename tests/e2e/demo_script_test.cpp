// The tour that "./dev demo" runs, against a web server on this machine.
#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

TEST(DemoScript, SaysWhatTheServerAnsweredToTheUpload) {
  const TestHttpServer server;
  ASSERT_TRUE(CreateDirectoryA(server.Files("issue").c_str(), nullptr));
  const RegisteredDll dll;
  const TestFolder issues;
  // Without its trailing backslash, which would escape the closing quote.
  const QxStr issue_folder = issues.Path().Slice(0, issues.Path().GetLength() - 1);
  const ChildResult run =
      RunScript("examples\\demo.vbs",
                QxStr::Format("\"%s\" \"%s\" \"%s\"", SourcePath("examples\\default.xml").c_str(),
                              server.HttpUrl("files/").c_str(), issue_folder.c_str()));
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  EXPECT_THAT(run.output, testing::HasSubstr(": True (the server answered 201)\r\n"));
  std::vector<int> answers;
  for (const RecordedRequest& request : server.Requests()) answers.push_back(request.status);
  EXPECT_EQ(answers, std::vector<int>{201});
}

}  // namespace
