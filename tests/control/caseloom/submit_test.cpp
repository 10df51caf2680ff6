#include "control/caseloom/qx_caseloom.h"
#include "control/submit/issue_upload.h"
#include "cross/util/archive/archive.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/paths/path.h"
#include "report/issue_file_writer.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"

namespace {

constexpr char kMethodKey[] = "SOFTWARE\\Vantrell\\User\\qxmirel";

class Submit : public testing::Test {
 protected:
  // One server for all, since its certificate is made once per process.
  static void SetUpTestSuite() { server_ = new TestHttpServer; }
  static void TearDownTestSuite() { delete server_; }

  Submit() {
    CoInitialize(nullptr);
    QxClearErrors();
    context_.Set("QorServer", server_->HttpUrl("/"));
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control_.PutVoid()),
              S_OK);
    control_->SetDataDirectory(QxAnsiToBSTR(folder_.Path()).Get());
    QxIssueDocument document;
    for (const char* name : {"Printers", "Drives", "Secret"})
      document.AddInstance(MakeInstance(name, "1", {{"Value", "1"}}));
    document.AddInstance(MakeInstance("", "nameless", {{"Value", "1"}}));
    document.AddInstance(MakeInstance("Printers,Secret", "comma", {{"Value", "1"}}));
    EXPECT_TRUE(QxWriteIssueFile(folder_.Path("issue.xml"), document));
    stored_ = folder_.Read("issue.xml");
  }
  ~Submit() override {
    control_.Reset();
    CoUninitialize();
  }

  void PostTo(const QxStr& path) const {
    context_.Set("Paths", "DirIssue", server_->HttpUrl(path));
  }
  bool SubmitIssue(const wchar_t* sections) {
    VARIANT_BOOL sent = VARIANT_FALSE;
    control_->SubmitIssue(MakeBstr(L"issue").Get(), MakeBstr(sections).Get(), &sent);
    return sent == VARIANT_TRUE;
  }
  // The classes in the cabinet that the server received.
  std::string ReceivedClasses(const QxStr& name) {
    folder_.Write("received.cab", ReadFileBytes(server_->Files(name)));
    EXPECT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d out received.cab"), 0);
    const std::string report = folder_.Read("out\\issue.xml");
    std::string classes;
    for (std::size_t at = report.find("INSTANCE CLASSNAME=\""); at != std::string::npos;
         at = report.find("INSTANCE CLASSNAME=\"", at + 1)) {
      const std::size_t start = at + 20;
      classes += report.substr(start, report.find('"', start) - start) + ";";
    }
    return classes;
  }

  static inline const TestHttpServer* server_ = nullptr;
  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
  ComPtr<IZkcCaseloomCtl> control_;
  std::string stored_;
};

TEST_F(Submit, SendsOnlyTheChosenSectionsAndKeepsTheReport) {
  PostTo("/files/");
  EXPECT_TRUE(SubmitIssue(L" printers , DRIVES ,Nowhere"));
  EXPECT_EQ(ReceivedClasses("issue.cab"), "Printers;Drives;");
  EXPECT_EQ(folder_.Read("issue.xml"), stored_);
  EXPECT_FALSE(folder_.Has("issue.cab"));

  long code = 0;
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 201);

  EXPECT_TRUE(SubmitIssue(L""));
  EXPECT_EQ(ReceivedClasses("issue.cab"), "Printers;Drives;Secret;;Printers,Secret;");

  // A submission that fails before it sends tells its own error, not the last upload's answer.
  control_->EnableErrorExceptions(VARIANT_FALSE);
  context_.Set("Paths", "DirIssue", "");
  EXPECT_FALSE(SubmitIssue(L""));
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, IDS_NO_POSTING_PATH);
}

TEST_F(Submit, SendsAReportKeptAsItsCabinetWithoutUnpackingItBeside) {
  PostTo("/files/");
  ASSERT_EQ(QxCabCompressFile(folder_.Path("issue.xml"), folder_.Path("issue.cab"), true), 1);
  ASSERT_TRUE(DeleteFileA(folder_.Path("issue.xml").c_str()));
  const std::string cabinet = folder_.Read("issue.cab");
  EXPECT_TRUE(SubmitIssue(L"Printers"));
  EXPECT_EQ(ReceivedClasses("issue.cab"), "Printers;");
  // Nothing was left for the control to pack again when it goes.
  EXPECT_FALSE(folder_.Has("issue.xml"));
  control_.Reset();
  EXPECT_EQ(folder_.Read("issue.cab"), cabinet);
}

TEST_F(Submit, SendsWhatAPageDeletedUnderAnySpellingOfThePathAsDeleted) {
  PostTo("/files/");
  char before[MAX_PATH];
  ASSERT_TRUE(GetCurrentDirectoryA(MAX_PATH, before));
  ASSERT_TRUE(SetCurrentDirectoryA(folder_.Path().c_str()));
  for (const QxStr& spelling : {QwPathToSlashes(folder_.Path("issue.xml")), QxStr("ISSUE.xml")}) {
    folder_.Write("issue.xml", stored_);
    EXPECT_EQ(control_->StartXMLIO(QxAnsiToBSTR(spelling).Get()), S_OK) << spelling.c_str();
    EXPECT_EQ(control_->DeleteXMLSection(MakeBstr(L"Secret").Get()), S_OK);
    EXPECT_TRUE(SubmitIssue(L"")) << spelling.c_str();
    EXPECT_EQ(ReceivedClasses("issue.cab"), "Printers;Drives;;Printers,Secret;")
        << spelling.c_str();
  }
  SetCurrentDirectoryA(before);
}

TEST_F(Submit, TriesTheOtherMethodAndRemembersTheOneThatWorked) {
  DeleteRegTree(HKEY_LOCAL_MACHINE, kMethodKey);
  PostTo("/refuse/PUT/");
  EXPECT_TRUE(SubmitIssue(L"Printers"));
  EXPECT_EQ(QxGetUploadMethod(), "POST");
  EXPECT_EQ(QxGetErrorCount(), 0u);
  const std::vector<RecordedRequest> requests = server_->Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[requests.size() - 2].method, "PUT");
  EXPECT_EQ(requests.back().method, "POST");
  DeleteRegTree(HKEY_LOCAL_MACHINE, kMethodKey);
}

TEST_F(Submit, TellsTheScriptWhatTheServerAnsweredToAFailure) {
  PostTo("/status/500/");
  EXPECT_FALSE(SubmitIssue(L"Printers"));
  long code = 0;
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 500);
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 500);
  Bstr message;
  EXPECT_EQ(control_->GetLastErrorMsg(message.Put()), S_OK);
  EXPECT_FALSE(QxBSTRToAnsi(message.Get()).IsEmpty());
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(folder_.Read("issue.xml"), stored_);
}

TEST_F(Submit, SendsNothingThatCannotBeFiltered) {
  PostTo("/files/");
  folder_.Write("issue.xml", "<CIM><broken>");
  server_->ClearRequests();
  EXPECT_FALSE(SubmitIssue(L"Printers"));
  EXPECT_TRUE(server_->Requests().empty());
  EXPECT_EQ(folder_.Read("issue.xml"), "<CIM><broken>");
}

TEST_F(Submit, LeavesACabinetBesideTheFileAlone) {
  folder_.Write("mine.cab", "the caller's own");
  VARIANT_BOOL sent = VARIANT_FALSE;
  EXPECT_EQ(control_->SubmitIssueEx(QxAnsiToBSTR(folder_.Path("issue.xml")).Get(),
                                    QxAnsiToBSTR(server_->HttpUrl("/files/")).Get(), &sent),
            S_OK);
  EXPECT_EQ(sent, VARIANT_TRUE);
  EXPECT_TRUE(server_->Requests().size() >= 1);
  EXPECT_EQ(folder_.Read("mine.cab"), "the caller's own");
  EXPECT_FALSE(folder_.Has("issue.cab"));
  EXPECT_EQ(control_->SubmitIssueEx(QxAnsiToBSTR(folder_.Path("issue.xml")).Get(),
                                    MakeBstr(L"nothing:here/").Get(), &sent),
            E_FAIL);
  EXPECT_EQ(sent, VARIANT_FALSE);
}

// A device's name, whose read would wait for ever, is no file to send.
TEST_F(Submit, SendsNoDevice) {
  for (const wchar_t* device : {L"COM1.cab", L"\\\\.\\COM1"}) {
    VARIANT_BOOL sent = VARIANT_TRUE;
    control_->SubmitIssueEx(MakeBstr(device).Get(), QxAnsiToBSTR(server_->HttpUrl("/files/")).Get(),
                            &sent);
    EXPECT_EQ(sent, VARIANT_FALSE);
  }
}

TEST_F(Submit, SendsAFileNamedWithSlashesUnderItsOwnName) {
  ASSERT_EQ(QxCabCompressFile(folder_.Path("issue.xml"), folder_.Path("packed.cab"), true), 1);
  for (const char* name : {"issue.xml", "packed.cab"}) {
    server_->ClearRequests();
    VARIANT_BOOL sent = VARIANT_FALSE;
    const QxStr slashed = QwPathToSlashes(folder_.Path(name));
    EXPECT_EQ(control_->SubmitIssueEx(QxAnsiToBSTR(slashed).Get(),
                                      QxAnsiToBSTR(server_->HttpUrl("/files/")).Get(), &sent),
              S_OK)
        << name;
    EXPECT_EQ(sent, VARIANT_TRUE) << name;
    const std::vector<RecordedRequest> requests = server_->Requests();
    ASSERT_FALSE(requests.empty()) << name;
    EXPECT_EQ(requests.back().path, "/files/" + std::string(QwSplitFileName(name).base) + ".cab");
  }
  EXPECT_EQ(ReceivedClasses("issue.cab"), "Printers;Drives;Secret;;Printers,Secret;");
}

TEST(ScratchFolder, RemovesWhatAnEndedSubmissionLeftAndSaysNothing) {
  const TestContext context;
  const TestFolder root;
  context.Set("TempRoot", root.Path());
  // Left long ago: a folder with a copy of the report; a marker whose folder went; a marker that
  // is a folder; a folder that holds another account's file; a folder named "...".
  root.Write("_kl7e01.tmp.d\\issue.xml", "a copy of the report");
  ASSERT_TRUE(CreateDirectoryA(root.Path("_kl7e04.tmp").c_str(), nullptr));
  root.Write("_kl7e05.tmp.d\\issue.xml", "another account's");
  ASSERT_EQ(RunUnixCommand(root.Path(),
                           "chown 12345 _kl7e05.tmp.d/issue.xml && mkdir -p "
                           "_kl7e06.tmp.d/.../... && touch _kl7e06.tmp.d/.../copy.xml"),
            0);
  for (const char* marker : {"_kl7e01.tmp", "_kl7e03.tmp", "_kl7e05.tmp", "_kl7e06.tmp"}) {
    root.Write(marker, "");
  }
  for (const char* marker : {"_kl7e01.tmp", "_kl7e03.tmp", "_kl7e05.tmp", "_kl7e06.tmp"}) {
    SetFileAge(root.Path(marker), std::chrono::hours(48));
  }
  ASSERT_EQ(RunUnixCommand(root.Path(), "touch -d '2 days ago' _kl7e04.tmp"), 0);
  // A submission still under way.
  root.Write("_kl7e02.tmp", "");
  root.Write("_kl7e02.tmp.d\\issue.xml", "a copy of the report");
  QxClearErrors();
  QxRaiseError(kErrFileNotFound, "the caller's own");
  {
    const ScratchFolder scratch;
    EXPECT_FALSE(scratch.GetPath().IsEmpty());
  }
  EXPECT_THAT(root.List(), testing::ElementsAre("_kl7e02.tmp", "_kl7e02.tmp.d", "_kl7e04.tmp",
                                                "_kl7e05.tmp", "_kl7e05.tmp.d"));
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(kErrFileNotFound));
}

TEST(UploadMethod, PrefersTheConfiguredMethodToTheStoredOne) {
  const TestContext context;
  const TestRegistry registry;
  const struct {
    const char* configured;
    const char* stored;
    const char* method;
  } cases[] = {
      {nullptr, nullptr, "PUT"}, {"post", "PUT", "POST"},   {"GET", "POST", "POST"},
      {nullptr, "post", "POST"}, {nullptr, "POSTS", "PUT"}, {"", "GET", "PUT"},
  };
  for (const auto& c : cases) {
    DeleteRegTree(HKEY_LOCAL_MACHINE, kMethodKey);
    context.Set("WebInfo", "CaseloomUploadMethod", c.configured ? c.configured : "");
    if (c.stored) SetRegString(HKEY_LOCAL_MACHINE, kMethodKey, "CaseloomUploadMethod", c.stored);
    EXPECT_EQ(QxGetUploadMethod(), c.method)
        << (c.configured ? c.configured : "-") << " " << (c.stored ? c.stored : "-");
  }
  context.Set("WebInfo", "CaseloomUploadMethod", "");
  EXPECT_FALSE(QxSetUploadMethod("post"));
  EXPECT_TRUE(QxSetUploadMethod("POST"));
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kMethodKey, "CaseloomUploadMethod"), "POST");
}

}  // namespace
