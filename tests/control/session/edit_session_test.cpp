#include "control/session/edit_session.h"

#include "cross/util/archive/archive.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// A report with printers and a secret, as a file of the folder.
QxStr WriteReport(const TestFolder& folder, const QxStr& name) {
  QxIssueDocument document;
  document.severity = "2";
  document.AddInstance(MakeInstance("Printers", "P1", {{"Port", "LPT1"}, {"Driver", "<b>"}}));
  document.AddInstance(MakeInstance("Secret", "S1", {{"Password", "hunter2"}}));
  document.AddInstance(MakeInstance("printers", "P2", {{"Port", "LPT2"}}));
  const QxStr path = folder.Path(name);
  EXPECT_TRUE(QxWriteIssueFile(path, document));
  return path;
}

class EditSession : public testing::Test {
 protected:
  EditSession() { QxClearErrors(); }

  TestFolder folder_;
  IssueStore store_;
  XmlEditSession session_{store_};
};

TEST_F(EditSession, ReadsChangesAndWritesTheReport) {
  const QxStr path = WriteReport(folder_, "issue.xml");
  session_.Start(path, std::nullopt);
  ASSERT_TRUE(session_.IsOpen());
  EXPECT_EQ(session_.GetSections(""), "Printers,Secret");
  EXPECT_EQ(session_.GetSections("PRINTERS"), "P1,P2");
  EXPECT_EQ(session_.GetKeys("printers", "p1"), "Driver,Port");
  EXPECT_EQ(session_.GetPropertyValue("Printers", "P1", "Driver"), "<b>");
  EXPECT_EQ(session_.GetPropertyValue("Printers", "P9", "Port"), std::nullopt);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_INSTANCE_NOT_FOUND});
  EXPECT_FALSE(session_.IsModified());

  EXPECT_TRUE(session_.UpdateKey("Printers", "P1", "Port", "USB1", "string"));
  EXPECT_TRUE(session_.UpdateKey("Drives", "C:", "Drives_Binding", "dropped", "string"));
  EXPECT_TRUE(session_.DeleteSection("Secret"));
  EXPECT_TRUE(session_.DeleteKey("Printers", "P2", "Port"));
  EXPECT_FALSE(session_.DeleteInstance("Printers", "P9"));
  EXPECT_TRUE(session_.SetUploadAttribute("problemdescription", "It broke"));
  EXPECT_FALSE(session_.SetUploadAttribute("UserGuid", "x"));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_ERR_INVALID_PARAMETER});
  EXPECT_EQ(session_.GetSectionAttrValue("Drives", "namespace"), "root//dorvane");
  ASSERT_TRUE(session_.End());
  EXPECT_FALSE(session_.IsOpen());

  QxIssueDocument written;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(path, written, error), kIssueReadOk) << error.c_str();
  EXPECT_EQ(written.problemDescription, "It broke");
  EXPECT_EQ(written.severity, "2");
  EXPECT_EQ(QxListInstances(written, ""), "Printers,Drives");
  EXPECT_EQ(written.FindInstance("Printers", "P1")->FindProperty("Port")->value, "USB1");
  EXPECT_EQ(written.FindInstance("Drives", "C:")->FindProperty("Drives_Binding")->value, "C:");
  EXPECT_FALSE(written.FindInstance("Printers", "P2")->FindProperty("Port"));
}

TEST_F(EditSession, KeepsItsChangesWhenTheyCannotBeWritten) {
  const QxStr path = WriteReport(folder_, "issue.xml");
  const std::string before = ReadFileBytes(path);
  session_.Start(path, std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  {
    // Held open without sharing, the file can't be replaced.
    const HANDLE held =
        CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_FALSE(session_.End());
    CloseHandle(held);
  }
  EXPECT_TRUE(session_.IsOpen());
  EXPECT_TRUE(session_.IsModified());
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrWriteFile});
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_TRUE(session_.End());
  EXPECT_NE(ReadFileBytes(path), before);
}

TEST_F(EditSession, KeepsItsChangesWhileItsCabinetIsThere) {
  const QxStr path = WriteReport(folder_, "kept.xml");
  ASSERT_EQ(QxCabCompressFile(path, folder_.Path("kept.cab"), true), 1);
  const std::string cabinet = folder_.Read("kept.cab");
  session_.Start(path, std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  // Another control packed the report away, and its cabinet can't be read for the moment.
  ASSERT_TRUE(DeleteFileA(path.c_str()));
  folder_.Write("kept.cab", "not yet a cabinet");
  EXPECT_FALSE(session_.End());
  EXPECT_TRUE(session_.IsModified());
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_OPEN_FILE_FAILED});
  folder_.Write("kept.cab", cabinet);
  EXPECT_TRUE(session_.End());
  QxIssueDocument written;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(path, written, error), kIssueReadOk);
  EXPECT_EQ(written.FindInstance("Printers", "P1")->FindProperty("Port")->value, "USB1");
}

TEST_F(EditSession, EndsWhenItsReportHasGone) {
  store_.SetDataDirectory(folder_.Path());
  session_.Start(WriteReport(folder_, "gone.xml"), std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  store_.DeleteIssueFiles("gone");
  EXPECT_FALSE(session_.End());
  EXPECT_FALSE(session_.IsOpen());
  EXPECT_TRUE(session_.End());
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_OPEN_FILE_FAILED});
  EXPECT_FALSE(folder_.Has("gone.xml"));
}

TEST_F(EditSession, OpensOnlyWhatItCanRead) {
  const QxStr good = WriteReport(folder_, "good.xml");
  session_.Start(good, std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");

  session_.Start(folder_.Path("missing.xml"), std::nullopt);
  EXPECT_TRUE(session_.IsOpen());
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_OPEN_FILE_FAILED});

  const QxStr broken = folder_.Write("broken.xml", "<CIM><DECLARATION>");
  session_.Start(broken, std::nullopt);
  EXPECT_FALSE(session_.IsOpen());
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_PARSE_FILE_FAILED});
  EXPECT_EQ(ReadFileBytes(broken), "<CIM><DECLARATION>");

  EXPECT_EQ(session_.GetSections(""), std::nullopt);
  EXPECT_FALSE(session_.UpdateKey("A", "B", "C", "D", "string"));
  EXPECT_EQ(TakeErrorCodes(), (std::vector<DWORD>{IDS_IO_NOT_STARTED, IDS_IO_NOT_STARTED}));
}

TEST_F(EditSession, UnpacksAReportKeptAsACabinetAndPacksItAgain) {
  const QxStr path = WriteReport(folder_, "kept.xml");
  ASSERT_EQ(QxCabCompressFile(path, folder_.Path("kept.cab"), true), 1);
  ASSERT_TRUE(DeleteFileA(path.c_str()));

  session_.Start(path, std::nullopt);
  ASSERT_TRUE(session_.IsOpen());
  EXPECT_TRUE(store_.IsPending(path));
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  ASSERT_TRUE(session_.End());
  store_.PackPendingIssues();
  EXPECT_FALSE(folder_.Has("kept.xml"));

  ASSERT_EQ(QxArchiveExpand(folder_.Path("kept.cab"), folder_.Path("out.xml"), true), 1);
  QxIssueDocument packed;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(folder_.Path("out.xml"), packed, error), kIssueReadOk);
  EXPECT_EQ(packed.FindInstance("Printers", "P1")->FindProperty("Port")->value, "USB1");
}

TEST_F(EditSession, PacksOnlyWhatItUnpackedOrWroteAndDeletesNothingAnotherControlClaims) {
  const QxStr path = WriteReport(folder_, "shared.xml");
  const QxStr cabinet = folder_.Path("shared.cab");
  // What the cabinet holds as the port of P1.
  const auto packed_port = [&] {
    EXPECT_EQ(QxArchiveExpand(cabinet, folder_.Path("out.xml"), true), 1);
    QxIssueDocument packed;
    QxStr error;
    EXPECT_EQ(QxReadIssueFile(folder_.Path("out.xml"), packed, error), kIssueReadOk);
    const QxCimInstance* printer = packed.FindInstance("Printers", "P1");
    return printer ? printer->FindProperty("Port")->value : QxStr();
  };
  ASSERT_EQ(QxCabCompressFile(path, cabinet, true), 1);
  ASSERT_TRUE(DeleteFileA(path.c_str()));

  // Two controls: the first unpacks the report, the second only reads it, then writes it.
  IssueStore first_store, second_store;
  XmlEditSession first(first_store), second(second_store);
  first.Start(path, std::nullopt);
  second.Start(path, std::nullopt);
  ASSERT_TRUE(first.IsOpen() && second.IsOpen());
  EXPECT_TRUE(first_store.IsPending(path));
  EXPECT_FALSE(second_store.IsPending(path));
  ASSERT_TRUE(second.End());
  second_store.PackPendingIssues();
  EXPECT_TRUE(folder_.Has("shared.xml"));

  second.Start(path, std::nullopt);
  second.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  ASSERT_TRUE(second.End());
  EXPECT_TRUE(second_store.IsPending(path));
  // The first goes while the second still claims the report: the cabinet takes what is saved,
  // and the file stays for the second.
  first.Discard();
  first_store.PackPendingIssues();
  EXPECT_TRUE(folder_.Has("shared.xml"));
  EXPECT_EQ(packed_port(), "USB1");

  second.Start(path, std::nullopt);
  second.UpdateKey("Printers", "P1", "Port", "USB2", "string");
  ASSERT_TRUE(second.End());
  second_store.PackPendingIssues();
  EXPECT_FALSE(folder_.Has("shared.xml"));
  EXPECT_EQ(packed_port(), "USB2");
  // The last claim took its lock with it.
  EXPECT_EQ(folder_.List(), (std::vector<QxStr>{"out.xml", "shared.cab"}));
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

TEST_F(EditSession, WaitsForAControlThatHasTheReportToItselfThenSaysItIsBusy) {
  const QxStr path = WriteReport(folder_, "busy.xml");
  session_.Start(path, std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  {
    // As a control that packs the report away holds its lock.
    const UniqueHandle alone(CreateFileA((path + ".lock").c_str(), GENERIC_READ | DELETE, 0,
                                         nullptr, OPEN_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(alone);
    EXPECT_FALSE(session_.End());
    EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_REPORT_BUSY});
    EXPECT_TRUE(session_.IsModified());
  }
  EXPECT_TRUE(session_.End());
  QxIssueDocument written;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(path, written, error), kIssueReadOk);
  EXPECT_EQ(written.FindInstance("Printers", "P1")->FindProperty("Port")->value, "USB1");
}

TEST_F(EditSession, RemovesWhatAnEndedWriterLeftBesideItsReports) {
  constexpr std::chrono::hours kOld(2);
  const QxStr path = WriteReport(folder_, "report.xml");
  SetFileAge(path, kOld);
  const auto leave = [&] {
    for (const char* name : {"_qw0a0b.tmp", "_tc0c0d.tmp", "_tc0e0f.tmp"}) folder_.Write(name, "");
    SetFileAge(folder_.Path("_qw0a0b.tmp"), kOld);
    SetFileAge(folder_.Path("_tc0c0d.tmp"), kOld);
  };
  const std::vector<QxStr> after = {"_tc0e0f.tmp", "report.xml"};

  // A control given the folder.
  leave();
  store_.SetDataDirectory(folder_.Path());
  EXPECT_EQ(folder_.List(), after);

  // The next write of the report.
  leave();
  session_.Start(path, std::nullopt);
  session_.UpdateKey("Printers", "P1", "Port", "USB1", "string");
  ASSERT_TRUE(session_.End());
  EXPECT_EQ(folder_.List(), after);
}

TEST_F(EditSession, RefusesIssueIdsThatAreNoNames) {
  store_.SetDataDirectory(folder_.Path());
  EXPECT_EQ(store_.GetIssueXmlPath("abc"), folder_.Path("abc.xml"));
  for (const char* id : {"..\\up", "a/b", "C:x", "*", "a?"}) {
    EXPECT_EQ(store_.GetIssueXmlPath(id), std::nullopt) << id;
  }
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>(5, IDS_ERR_INVALID_PARAMETER));
  EXPECT_EQ(IssueStore::GetCabinetOf("C:\\dir.x\\name.ext"), "C:\\dir.x\\name.cab");
  EXPECT_EQ(IssueStore::GetCabinetOf("C:\\dir.x\\name"), "C:\\dir.x\\name.cab");
  EXPECT_EQ(IssueStore::GetCabinetOf("C:/dir.x/name"), "C:/dir.x/name.cab");
}

}  // namespace
