// One report used by two processes at once through the registered DLL: one page edits it round
// after round while another reads it or sends it, each with controls of its own.
#include <cstdlib>

#include "cross/util/archive/archive.h"
#include "report/issue_file_writer.h"
#include "tests/e2e/registered_dll.h"
#include "tests/e2e/script_run.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

constexpr char kIssueId[] = "shared";
constexpr char kEditScript[] = "tests\\e2e\\scripts\\shared_edit.vbs";
constexpr char kUseScript[] = "tests\\e2e\\scripts\\shared_use.vbs";
// As many rounds as it took to see edits lost before controls kept to their own reports.
constexpr int kDefaultRounds = 500;
constexpr DWORD kRunTimeoutMs = 20 * 60 * 1000;

int Rounds() {
  const char* text = std::getenv("QXMIREL_SHARED_ROUNDS");
  return text && *text ? std::atoi(text) : kDefaultRounds;
}

class SharedReport : public testing::Test {
 protected:
  void SetUp() override {
    CreateDirectoryA(server_.Files("issue").c_str(), nullptr);
    QxIssueDocument document;
    FillHeader(document);
    document.AddInstance(MakeInstance("Notes", "User", {{"Round", "0"}}));
    document.AddInstance(MakeInstance("Secret", "S1", {{"Password", "hunter2"}}));
    // At rest, as a released control leaves it.
    const QxStr xml = reports_.Path(QxStr(kIssueId) + ".xml");
    ASSERT_TRUE(QxWriteIssueFile(xml, document));
    ASSERT_EQ(QxCabCompressFile(xml, reports_.Path(QxStr(kIssueId) + ".cab"), true), 1);
    ASSERT_TRUE(DeleteFileA(xml.c_str()));
  }

  // The editor's last line once the other process has used the report meanwhile; the other's
  // last line goes to `use_outcome`.
  std::string EditBeside(const QxStr& server_root, std::string& use_outcome) {
    const QxStr folder = reports_.Path().Slice(0, reports_.Path().GetLength() - 1);
    const QxStr stop = scratch_.Path("stop");
    const ScriptRun use(scratch_.Path("use.txt"), kUseScript,
                        QxStr::Format("\"%s\" %s \"%s\" %s", folder.c_str(), kIssueId, stop.c_str(),
                                      server_root.c_str()));
    const ScriptRun edit(scratch_.Path("edit.txt"), kEditScript,
                         QxStr::Format("\"%s\" %s %d", folder.c_str(), kIssueId, Rounds()));
    EXPECT_TRUE(use && edit);
    EXPECT_EQ(edit.Wait(kRunTimeoutMs), 0u) << edit.Output();
    scratch_.Write("stop", "");
    EXPECT_EQ(use.Wait(), 0u) << use.Output();
    use_outcome = use.Output();
    return edit.Output();
  }

  const RegisteredDll dll_;
  const TestHttpServer server_;
  const TestFolder reports_;
  const TestFolder scratch_;
};

TEST_F(SharedReport, LosesNoSavedEditToAProcessThatReadsOrSendsIt) {
  for (const QxStr& server_root : {QxStr(), server_.HttpUrl("/files/")}) {
    std::string use_outcome;
    const std::string edit_outcome = EditBeside(server_root, use_outcome);
    const char* role = server_root.IsEmpty() ? "beside a reader" : "beside a sender";
    EXPECT_EQ(edit_outcome, "lost 0, back 0, failed 0\r\n") << role;
    // A sending control waits while another packs the report away, and never finds it missing;
    // a reader waits out the instant at which a save renames the report's file into place.
    EXPECT_NE(use_outcome.find(", failed 0\r\n"), std::string::npos) << role << ": " << use_outcome;
    std::printf("%s: the editor's %d rounds: %s  the other's: %s", role, Rounds(),
                edit_outcome.c_str(), use_outcome.c_str());
    ASSERT_TRUE(DeleteFileA(scratch_.Path("stop").c_str()));
    SetUp();
  }
}

}  // namespace
