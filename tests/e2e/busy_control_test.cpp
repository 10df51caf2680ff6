// Calls that reach the registered DLL's control while its NewIssue still works: a page's other
// handlers run through the messages that the method's waits handle on the page's thread.
#include "cross/util/base/win32.h"

#include <oleauto.h>

#include <string>
#include <vector>

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "resources/qxmirel.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// A connection test makes the method wait, and handle the page's messages meanwhile.
constexpr char kWaitingTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<UPLOADINFO><SCRIPT>"
    "<CLASS NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Waited\" KEYBINDINGVALUE=\"Waited\">"
    "<PROPERTY PROPNAME=\"Connect\">TestConnect|127.0.0.1|1|3000</PROPERTY>"
    "</CLASS></SCRIPT></UPLOADINFO>";

// What a call answered, with the description of the error it published.
std::string Answer(HRESULT result) {
  std::string answer = result == S_OK ? "S_OK" : result == E_FAIL ? "E_FAIL" : "other";
  ComPtr<IErrorInfo> info;
  Bstr description;
  if (GetErrorInfo(0, info.Put()) == S_OK && info->GetDescription(description.Put()) == S_OK &&
      SysStringLen(description.Get()) > 0) {
    answer += std::string(" ") + QxBSTRToAnsi(description.Get()).c_str();
  }
  return answer;
}

IZkcCaseloomCtl* working = nullptr;
std::vector<std::string> answers;

// What a page's handler might do while the report is being made.
void CALLBACK CallWhileWorking(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  answers.push_back(Answer(working->SetIdentity(MakeBstr(L"other").Get())));
  answers.push_back(Answer(working->SetCurrentServer(MakeBstr(L"C:\\elsewhere\\").Get())));
  answers.push_back(Answer(working->SetDataDirectory(MakeBstr(L"C:\\elsewhere\\").Get())));
  answers.push_back(Answer(working->SetDataSpecFile(MakeBstr(L"C:\\elsewhere\\t.xml").Get())));
  Bstr id;
  answers.push_back(Answer(working->NewIssue(MakeBstr(L"second").Get(), id.Put())));
  // What changes nothing is still answered.
  answers.push_back(Answer(working->GetDataDirectory(id.Put())));
}

TEST(BusyControl, RefusesChangesWhileAMethodStillWorksOnItsThreadAndTakesThemAfterwards) {
  struct Apartment {
    Apartment() { CoInitialize(nullptr); }
    ~Apartment() { CoUninitialize(); }
  } apartment;
  const RegisteredDll dll;
  const TestFolder folder;
  const QxStr spec = folder.Write("template.xml", kWaitingTemplate);
  const Bstr data = QxAnsiToBSTR(folder.Path("data\\"));
  CreateDirectoryA(folder.Path("data").c_str(), nullptr);
  {
    ComPtr<IZkcCaseloomCtl> control;
    ASSERT_EQ(control.Create(L"VNTL.Caseloom", CLSCTX_INPROC_SERVER), S_OK);
    ASSERT_EQ(control->SetDataSpecFile(QxAnsiToBSTR(spec).Get()), S_OK);
    ASSERT_EQ(control->SetDataDirectory(data.Get()), S_OK);

    working = control.Get();
    answers.clear();
    SetTimer(nullptr, 0, 1, CallWhileWorking);
    Bstr id;
    EXPECT_EQ(control->NewIssue(MakeBstr(L"first").Get(), id.Put()), S_OK);
    const std::string busy =
        "E_FAIL (01)6970=The control is still working on an earlier call; try again once that "
        "call has ended.\n";
    EXPECT_THAT(answers, testing::ElementsAre(busy, busy, busy, busy, busy, "S_OK"));

    // The report went where the control was told before, from the template it was told.
    Bstr path;
    EXPECT_EQ(control->GetIssueFile(id.Get(), path.Put()), S_OK);
    EXPECT_EQ(QxBSTRToAnsi(path.Get()), folder.Path("data\\") + QxBSTRToAnsi(id.Get()) + ".xml");
    Bstr directory;
    EXPECT_EQ(control->GetDataDirectory(directory.Put()), S_OK);
    EXPECT_EQ(QxBSTRToAnsi(directory.Get()), folder.Path("data\\"));

    // Once it has ended, the same calls are the page's to make.
    EXPECT_EQ(control->SetIdentity(MakeBstr(L"other").Get()), S_OK);
    EXPECT_EQ(control->SetDataDirectory(MakeBstr(L"C:\\elsewhere\\").Get()), S_OK);
    EXPECT_EQ(control->SetDataDirectory(data.Get()), S_OK);
    EXPECT_EQ(control->NewIssue(MakeBstr(L"second").Get(), id.Put()), S_OK);
    working = nullptr;
  }
}

}  // namespace
