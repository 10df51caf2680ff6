// A report that a template's scripts made, opened and sent through the registered DLL, and read
// by a parser that owes nothing to ours.
#include <sstream>

#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

// A script that gives an instance without its path, beside one that a command makes.
constexpr char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<UPLOADINFO>"
    "<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[Caseloom.Write \"<INSTANCE CLASSNAME='Kl_Bare'>"
    "<PROPERTY NAME='Said' TYPE='string'><VALUE>hi</VALUE></PROPERTY></INSTANCE>\"]]></SCRIPT>"
    "<SCRIPT><CLASS CLASSNAME=\"Kl_Other\"/></SCRIPT></UPLOADINFO>";

TEST(TemplateReport, AnInstanceGivenWithoutItsPathOpensAgainAndIsSentAsItsSection) {
  const RegisteredDll dll;
  const TestFolder folder;
  const TestHttpServer server;
  CreateDirectoryA(server.Files("issue").c_str(), nullptr);
  const QxStr template_path = folder.Write("template.xml", kTemplate);
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\open_and_send.vbs",
                QxStr::Format("\"%s\" \"%s\" \"%s\" Kl_Bare", template_path.c_str(),
                              server.HttpUrl("/files/").c_str(),
                              folder.Path().Slice(0, folder.Path().GetLength() - 1).c_str()));
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  std::istringstream lines(run.output);
  std::string id;
  std::getline(lines, id);
  if (!id.empty() && id.back() == '\r') id.pop_back();
  EXPECT_THAT(run.output, testing::HasSubstr("sections Kl_Bare,Kl_Other\r\nsent True 201\r\n"));

  const std::string received = ReadFileBytes(server.Files(QxStr("issue\\") + id.c_str() + ".cab"));
  ASSERT_FALSE(received.empty()) << run.output;
  folder.Write("sent.cab", received);
  ASSERT_EQ(RunUnixCommand(folder.Path(), "cabextract -q -d out sent.cab"), 0);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  // CIM wants a namespace in the path of what is sent, so a server that validates takes it.
  const std::string dtd = UnixPath(SourcePath("tests\\e2e\\scripts\\cim_instance.dtd"));
  EXPECT_EQ(RunUnixCommand(folder.Path(),
                           "python3 '" + checker + "' out/" + id +
                               ".xml +Kl_Bare -Kl_Other Kl_Bare//Said=hi 'valid:" + dtd + "'"),
            0);
}

}  // namespace
