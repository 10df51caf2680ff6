#include "control/caseloom/qx_caseloom.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "report/issue_file_writer.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

class IssueMethods : public testing::Test {
 protected:
  IssueMethods() {
    CoInitialize(nullptr);
    QxClearErrors();
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control_.PutVoid()),
              S_OK);
  }
  ~IssueMethods() override {
    control_.Reset();
    CoUninitialize();
  }

  QxStr Text(HRESULT (STDMETHODCALLTYPE IZkcCaseloomCtl::*method)(BSTR*)) {
    Bstr text;
    EXPECT_EQ((control_.Get()->*method)(text.Put()), S_OK);
    return QxBSTRToAnsi(text.Get());
  }
  QxStr IssueFile(const wchar_t* id) {
    Bstr path;
    control_->GetIssueFile(MakeBstr(id).Get(), path.Put());
    return QxBSTRToAnsi(path.Get());
  }
  void WriteIssue(const QxStr& id) {
    QxIssueDocument document;
    ASSERT_TRUE(QxWriteIssueFile(folder_.Path(id + ".xml"), document));
  }

  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
  ComPtr<IZkcCaseloomCtl> control_;
};

TEST_F(IssueMethods, TakesTheDataDirectoryAsAPathOrFileUrl) {
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetDataDirectory), "");
  const QxStr folder = folder_.Path();
  const QxStr slashed = QxStr(folder).Replace('\\', '/');
  const struct {
    QxStr given;
    QxStr directory;
  } kCases[] = {
      {"FILE:// " + slashed + "  ", folder},
      {"file:///" + slashed, folder},
      {"file://" + slashed, folder},
      {"file:///C:/x/", "C:\\x\\"},
      {"file:///C:/My%20Files", "C:\\My Files\\"},
      {"file://server/share/x", "\\\\server\\share\\x\\"},
      {folder, folder},
  };
  for (const auto& [given, directory] : kCases) {
    EXPECT_EQ(control_->SetDataDirectory(QxAnsiToBSTR(given).Get()), S_OK);
    EXPECT_EQ(Text(&IZkcCaseloomCtl::GetDataDirectory), directory) << given.c_str();
  }
}

TEST_F(IssueMethods, FindsIssueFilesOfNamesOnly) {
  EXPECT_EQ(control_->GetIssueFile(nullptr, Bstr().Put()), E_FAIL);
  control_->EnableErrorExceptions(VARIANT_FALSE);
  EXPECT_EQ(control_->GetIssueFile(nullptr, Bstr().Put()), S_FALSE);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_NO_ISSUE_ID});
  control_->SetDataDirectory(QxAnsiToBSTR(folder_.Path()).Get());
  WriteIssue("one");
  EXPECT_EQ(IssueFile(L"one"), folder_.Path("one.xml"));
  EXPECT_EQ(IssueFile(L"two"), "");
  EXPECT_EQ(IssueFile(L"..\\one"), "");
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_ERR_INVALID_PARAMETER});
  EXPECT_EQ(control_->DeleteXMLIssueId(MakeBstr(L"C:one").Get()), S_FALSE);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_ERR_INVALID_PARAMETER});
  EXPECT_TRUE(folder_.Has("one.xml"));
}

TEST_F(IssueMethods, RemembersTheCurrentIssueOfItsOwnDirectory) {
  control_->SetDataDirectory(QxAnsiToBSTR(folder_.Path()).Get());
  WriteIssue("one");
  WriteIssue("two");
  // The machine's files that the template marked go with their issue.
  folder_.Write("one_files.cab", "MSCF");
  EXPECT_EQ(control_->SetCurrentIssue(MakeBstr(L"one").Get()), S_OK);
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentIssue), "one");

  // Another control, of another directory, has no current issue.
  ComPtr<IZkcCaseloomCtl> other;
  ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                 other.PutVoid());
  Bstr id;
  EXPECT_EQ(other->GetCurrentIssue(id.Put()), S_OK);
  EXPECT_EQ(QxBSTRToAnsi(id.Get()), "");

  EXPECT_EQ(control_->DeleteXMLIssueId(MakeBstr(L"two").Get()), S_OK);
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentIssue), "one");
  EXPECT_EQ(control_->DeleteXMLIssueId(MakeBstr(L"one").Get()), S_OK);
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentIssue), "");
  EXPECT_TRUE(folder_.List().empty());

  // The agent may have stored the current issue under another spelling of its path.
  WriteIssue("three");
  QwSetUserSettingsString("Qor Agent", "currentIssue", QwPathToSlashes(folder_.Path("THREE.xml")));
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentIssue), "THREE");
  EXPECT_EQ(control_->DeleteXMLIssueId(MakeBstr(L"three").Get()), S_OK);
  QxStr current = "unread";
  QwGetUserSettingsString("Qor Agent", "currentIssue", current);
  EXPECT_EQ(current, "");
}

TEST_F(IssueMethods, KeepsIssuesInTheTemporaryDirectoryWithoutADataDirectory) {
  EXPECT_EQ(control_->SetCurrentIssue(MakeBstr(L"abc").Get()), S_OK);
  QxIssueDocument document;
  ASSERT_TRUE(QxWriteIssueFile(QwGetTempRoot() + "abc.xml", document));
  EXPECT_EQ(IssueFile(L"abc"), QwGetTempRoot() + "abc.xml");
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentIssue), "abc");
  control_->DeleteXMLIssueId(MakeBstr(L"abc").Get());
}

TEST_F(IssueMethods, RefusesAnEmptyOrUnknownServer) {
  EXPECT_EQ(control_->SetCurrentServer(nullptr), E_FAIL);
  EXPECT_EQ(QxGetErrorCount(), 0u);
  EXPECT_EQ(Text(&IZkcCaseloomCtl::GetCurrentServer), "");
}

TEST_F(IssueMethods, RefusesATemplateOfASchemeThatNoLocationServes) {
  control_->EnableErrorExceptions(VARIANT_FALSE);
  EXPECT_EQ(control_->SetDataSpecFile(MakeBstr(L"gopher://helpdesk/default.xml").Get()), S_FALSE);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrUnknownProtocol});
  Bstr id;
  EXPECT_EQ(control_->NewIssue(MakeBstr(L"title").Get(), id.Put()), S_FALSE);
  EXPECT_EQ(QxBSTRToAnsi(id.Get()), "");
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_TEMPLATE_NOT_FETCHED});
}

TEST_F(IssueMethods, WritesNoReportOverTheTemplateOrTheViewSpecification) {
  context_.Set("QorServer", "http://127.0.0.1/");
  context_.Set("DirUserServer", folder_.Path());
  QxStr content;
  ASSERT_TRUE(QwGetDir("DirContent", content, true));
  const std::pair<const char*, const char*> shipped[] = {{"default.xml", "<Template/>"},
                                                         {"dfltview.xml", "<View/>"}};
  for (const auto& [name, text] : shipped) WriteFileBytes(content + name, text);
  control_->SetDataDirectory(QxAnsiToBSTR(content).Get());
  control_->EnableErrorExceptions(VARIANT_FALSE);
  for (const wchar_t* id : {L"default", L"DFLTVIEW"}) {
    EXPECT_EQ(control_->NewIssueEx(MakeBstr(L"title").Get(), MakeBstr(id).Get()), S_FALSE);
    EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_REPORT_IS_SPEC_FILE});
  }
  control_.Reset();
  for (const auto& [name, text] : shipped) EXPECT_EQ(ReadFileBytes(content + name), text) << name;
  EXPECT_FALSE(QxFileExists(content + "default.cab"));
}

TEST_F(IssueMethods, ChecksWhatAPageWritesIntoAReport) {
  control_->SetDataDirectory(QxAnsiToBSTR(folder_.Path()).Get());
  WriteIssue("one");
  ASSERT_EQ(control_->StartXMLIO(QxAnsiToBSTR(folder_.Path("one.xml")).Get()), S_OK);
  long success = 0;
  EXPECT_EQ(control_->UpdateXMLFile(MakeBstr(L"My Class").Get(), MakeBstr(L"a b").Get(),
                                    MakeBstr(L"Key").Get(), nullptr, nullptr, &success),
            E_INVALIDARG);
  control_->EnableErrorExceptions(VARIANT_FALSE);
  EXPECT_EQ(control_->UpdateXMLFile(MakeBstr(L"Class").Get(), MakeBstr(L"a b").Get(),
                                    MakeBstr(L"My Key").Get(), nullptr, nullptr, &success),
            S_FALSE);
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_ERR_INVALID_PARAMETER});
  control_->EnableErrorExceptions(VARIANT_TRUE);
  const Bstr longest = MakeBstr(std::wstring(204800, L'v'));
  EXPECT_EQ(control_->UpdateXMLFile(MakeBstr(L"Notes").Get(), MakeBstr(L"my note").Get(),
                                    MakeBstr(L"Text").Get(), longest.Get(), nullptr, &success),
            S_OK);
  EXPECT_EQ(success, 1);
  const Bstr too_long = MakeBstr(std::wstring(204801, L'v'));
  EXPECT_EQ(control_->UpdateXMLFile(MakeBstr(L"Notes").Get(), MakeBstr(L"my note").Get(),
                                    MakeBstr(L"Text").Get(), too_long.Get(), nullptr, &success),
            E_FAIL);
  EXPECT_EQ(control_->UpdateXMLFile(MakeBstr(L"Notes").Get(), MakeBstr(L"my note").Get(),
                                    MakeBstr(L"When").Get(), nullptr, MakeBstr(L"DateTime").Get(),
                                    &success),
            S_OK);
  Bstr when;
  control_->GetXMLValue(MakeBstr(L"Notes").Get(), MakeBstr(L"my note").Get(),
                        MakeBstr(L"When").Get(), when.Put());
  EXPECT_TRUE(QxBSTRToAnsi(when.Get()).Match("20[0-9][0-9]??????????.000000+000"));

  VARIANT_BOOL set = VARIANT_TRUE;
  EXPECT_EQ(control_->SetUploadDataAttribute(MakeBstr(L"UserGuid").Get(), nullptr, &set), E_FAIL);
  EXPECT_EQ(set, VARIANT_FALSE);
  EXPECT_EQ(
      control_->SetUploadDataAttribute(MakeBstr(L"severity").Get(), MakeBstr(L"3").Get(), &set),
      S_OK);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(control_->EndXMLIO(), S_OK);
}

}  // namespace
