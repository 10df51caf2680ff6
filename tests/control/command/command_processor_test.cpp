#include "control/command/command_processor.h"

#include "control/command/command_answer.h"
#include "control/session/issue_store.h"
#include "cross/util/archive/archive.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/startup/bootstrap.h"
#include "resources/string_ids.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

using testing::ElementsAre;

// A control that writes down what it was asked, and keeps its issues in a folder of the test's.
class FakeControl final : public CommandHost {
 public:
  explicit FakeControl(const TestFolder& folder) : folder_(folder) {
    issues_.SetDataDirectory(folder.Path());
  }

  // As the control's switch does, the thread's context is made anew.
  void SetCurrentServer(const QxStr& server) override {
    Log("server " + server);
    ZkcInitContext({}, server, {}, true);
  }
  void SetDataSpecFile(const QxStr& path) override { Log("template " + path); }
  bool CreateIssue(const QxStr& title, const QxStr& post_to_queue, QxStr& id,
                   const std::optional<QxStr>& file_name) override {
    if (id.IsEmpty()) id = QxStr::Format("id-%zu", ++made_);
    Log("create " + title + " " + post_to_queue + " " + id);
    folder_.Write(file_name.value_or(id) + ".xml", "<issue " + std::string(id.View()) + "/>");
    // The machine's files that the template marked.
    folder_.Write(file_name.value_or(id) + "_files.cab", "MSCF");
    return true;
  }
  void SubmitIssue(const QxStr& id) override { Log("submit " + id); }
  QxStr GetCurrentIssue() override { return current_; }
  QxStr NewAndSubmitIssue(const QxStr& title) override {
    Log("new " + title);
    return "new-id";
  }
  void SetRegValueCommand(const QxStr& root_and_key, const QxStr& name, const QxStr& type,
                          const QxStr& data) override {
    Log("registry " + root_and_key + " " + name + " " + type + " " + data);
  }
  std::optional<QxStr> GetIssueXmlPath(const QxStr& name) override {
    return issues_.GetIssueXmlPath(name);
  }
  std::optional<QxStr> GetIssueCabPath(const QxStr& id) override {
    return issues_.GetIssueCabPath(id);
  }
  bool EnsureIssueXml(const QxStr& path) override { return issues_.EnsureIssueXml(path); }
  bool EnsureIssueCab(const QxStr& cabinet) override { return QxEnsureIssueCab(cabinet); }
  void DeleteIssueFiles(const QxStr& name) override {
    Log("delete " + name);
    issues_.DeleteIssueFiles(name);
  }

  std::vector<std::string> log;
  QxStr current_;

 private:
  void Log(const QxStr& line) { log.emplace_back(line.View()); }

  const TestFolder& folder_;
  IssueStore issues_;
  std::size_t made_ = 0;
};

class Commands : public testing::Test {
 protected:
  Commands() { QxClearErrors(); }

  // What the command answered.
  std::string Run(std::string_view line, HRESULT output_found = S_OK) {
    const ComPtr<IStream> answer = QxMakeAnswerStream();
    result_ = CommandProcessor(control_).Run(line, output_found, *answer.Get());
    const LARGE_INTEGER start{};
    answer->Seek(start, STREAM_SEEK_SET, nullptr);
    std::string bytes;
    char block[256];
    for (ULONG read = 0; SUCCEEDED(answer->Read(block, sizeof block, &read)) && read > 0;)
      bytes.append(block, read);
    return bytes;
  }

  const TestContext context_{{"QorServer", "\\\\desk\\qor\\"}};
  const TestFolder folder_;
  FakeControl control_{folder_};
  HRESULT result_ = E_UNEXPECTED;
};

TEST_F(Commands, SetsTheRegistryAndTheServerBeforeTheTemplate) {
  EXPECT_EQ(Run("/tpl t.xml /setregval HKCU\\K N REG_SZ D /s \\\\other\\"), "");
  EXPECT_EQ(result_, S_OK);
  EXPECT_THAT(control_.log,
              ElementsAre("registry HKCU\\K N REG_SZ D", "server \\\\other\\", "template t.xml"));
  control_.log.clear();
  // Without "/s" the server is the context's, which the switch above made.
  Run("/tpl");
  EXPECT_THAT(control_.log, ElementsAre("server \\\\other\\"));
}

TEST_F(Commands, AnswersWithTheIdsOfTheIssuesItMakes) {
  EXPECT_EQ(Run("/prob \"No paper\""), "id-1");
  EXPECT_THAT(control_.log,
              ElementsAre("server \\\\desk\\qor\\", "create No paper 0 id-1", "submit id-1"));
  EXPECT_EQ(Run("/NEWISSUE"), "new-id");
  EXPECT_EQ(control_.log.back(), "new Analyst Created Issue");

  // The current issue's id is the answer, however the command asks for it.
  control_.current_ = "cur";
  EXPECT_EQ(Run("/prob Jam /currentissue"), "cur");
  EXPECT_EQ(control_.log.back(), "submit id-2");
  control_.current_ = "";
  EXPECT_EQ(Run("/currentissue"), "new-id");
  EXPECT_EQ(Run("/prob Jam /newissue /currentissue"), "new-idnew-id");
}

TEST_F(Commands, AnswersWithANewIssuesFileAndKeepsNoneOfIt) {
  const std::string answer = Run("/expand /issueFn case-7");
  EXPECT_EQ(answer, "<issue case-7/>");
  ASSERT_EQ(control_.log.size(), 3u);
  EXPECT_EQ(control_.log[1], "create Analyst Created Issue 0 case-7");
  EXPECT_TRUE(QxStr(control_.log[2]).Match("delete *-*-*-*-*"));
  EXPECT_THAT(folder_.List(), testing::IsEmpty());
}

TEST_F(Commands, AnswersWithAnIssuesCabinetPackedFromItsLatestFile) {
  folder_.Write("abc.xml", "<removed sections/>");
  ASSERT_TRUE(QxEnsureIssueCab(folder_.Path("abc.cab")));
  folder_.Write("abc.xml", "<what the user kept/>");
  const std::string cabinet = Run("/issueFn abc");
  EXPECT_EQ(cabinet, folder_.Read("abc.cab"));
  EXPECT_EQ(cabinet.substr(0, 4), "MSCF");
  ASSERT_NE(QxArchiveExpand(folder_.Path("abc.cab"), folder_.Path("out.xml"), false), 0);
  EXPECT_EQ(folder_.Read("out.xml"), "<what the user kept/>");

  // A cabinet alone is answered as it is; an id that would lead elsewhere names no file.
  folder_.Write("only.cab", "MSCF as stored");
  EXPECT_EQ(Run("/issueFn only"), "MSCF as stored");
  EXPECT_EQ(Run("/issueFn missing"), "");
  EXPECT_EQ(Run("/issueFn ..\\abc"), "");
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_ERR_INVALID_PARAMETER});
}

TEST_F(Commands, ActsForTheAgentsUserAfterTheServerSwitch) {
  const TestRegistry registry;
  // A user of another network has the process's own hive, which is there to be opened.
  SetRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\default\\General",
              "UserIdType", 1);
  Run("/u analyst /s \\\\desk\\qor\\");
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
  EXPECT_EQ(ZkcGetUserName(), "analyst");
  EXPECT_NE(ZkcGetUserRoot(), HKEY_CURRENT_USER);
  EXPECT_EQ(ZkcGetContextValue("QorServer"), "\\\\desk\\qor\\");
}

TEST_F(Commands, EndsWithoutAStreamOnceTheUserServerAndTemplateAreSet) {
  EXPECT_EQ(Run("/newissue /tpl t.xml", E_NOINTERFACE), "");
  EXPECT_EQ(result_, E_NOINTERFACE);
  EXPECT_THAT(control_.log, ElementsAre("server \\\\desk\\qor\\", "template t.xml"));
}

}  // namespace
