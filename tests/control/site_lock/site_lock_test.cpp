#include "control/caseloom/qx_caseloom.h"
#include "control/site_lock/url_check.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/variant.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_site.h"

namespace {

constexpr char kSecurityKey[] = "Software\\Vantrell\\Security";
constexpr char kAuthorizedKey[] = "Software\\Vantrell\\Security\\AuthorizedURLs";
constexpr DWORD kInternetZone = 3;
constexpr DWORD kLocalZone = 0;

TEST(UrlCheck, SplitsPagesIntoSchemeAndHost) {
  const struct {
    const char* url;
    const char* scheme;
    const char* host;
  } cases[] = {
      {"http://user:secret@Help.Example:8080/desk/page.html", "http", "Help.Example"},
      {"https://help.example", "https", "help.example"},
      {"file:///C:/pages/local.html", "file", ""},
      {"file://server\\share\\page.html", "file", "server"},
  };
  for (const auto& c : cases) {
    const std::optional<SplitUrl> split = ZkcSplitUrl(c.url);
    ASSERT_TRUE(split) << c.url;
    EXPECT_EQ(split->scheme, c.scheme);
    EXPECT_EQ(split->host, c.host);
  }
  EXPECT_FALSE(ZkcSplitUrl("no scheme"));
  EXPECT_TRUE(ZkcIsExemptUrl("file://"));
  EXPECT_FALSE(ZkcIsExemptUrl("file://server"));
}

TEST(UrlCheck, FindsPagesInTheLockList) {
  const char* list =
      "http://one.example;HTTPS://Help.Example\nhttp://two.example; http://three.example;";
  EXPECT_TRUE(ZkcIsUrlInList("https://help.example", list));
  EXPECT_TRUE(ZkcIsUrlInList("http://two.example", list));
  EXPECT_FALSE(ZkcIsUrlInList("http://three.example", list));
  EXPECT_FALSE(ZkcIsUrlInList("", list));
  EXPECT_FALSE(ZkcIsUrlInList("http://one.example", ""));
}

TEST(UrlCheck, ReadsTheBrowsersIdentityOfAPage) {
  const auto identity = [](std::string_view text, DWORD zone) {
    std::string bytes(text);
    bytes.append(reinterpret_cast<const char*>(&zone), sizeof zone);
    return bytes;
  };
  const struct {
    std::string identity;
    const char* url;
    bool allowed;
  } cases[] = {
      {identity("https:help.example", kInternetZone), "https://help.example", true},
      {identity("file:", kLocalZone), "file://", true},
      {identity("file:server", kInternetZone), "file://server", false},
      {identity("http:help.example", 0x80), "http://help.exampl", true},
  };
  for (const auto& c : cases) {
    const std::optional<HostPage> page = ZkcParseSecurityId(AsBytes(c.identity), 4096);
    ASSERT_TRUE(page) << c.url;
    EXPECT_EQ(page->url, c.url);
    EXPECT_EQ(page->allowed, c.allowed);
  }
  EXPECT_FALSE(ZkcParseSecurityId(AsBytes(identity("h", 0)), 4096));
  EXPECT_FALSE(ZkcParseSecurityId(AsBytes(identity("http:\x90", 0x90)), 4096));
  EXPECT_EQ(ZkcParseSecurityId(AsBytes(identity("http:long", 0)), 8)->url, "");
}

class SiteLock : public testing::Test {
 protected:
  SiteLock() { CoInitialize(nullptr); }
  ~SiteLock() override { CoUninitialize(); }

  // A control on the page, and whether a method that checks the page may run.
  static bool PageMayUseControl(TestSite& page) {
    ComPtr<IZkcCaseloomCtl> control;
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control.PutVoid()),
              S_OK);
    page.Host(control.Get());
    long code = 0;
    const HRESULT first = control->GetLastError(&code);
    Bstr history;
    EXPECT_EQ(control->GetHistoryFile(history.Put()), first == S_OK ? E_NOTIMPL : E_ACCESSDENIED);
    Bstr version;
    EXPECT_EQ(control->get_ModuleVersion(version.Put()), S_OK);
    return first == S_OK;
  }

  const TestRegistry registry_;
};

TEST_F(SiteLock, AllowsListedAndLocalPagesOnly) {
  SetRegString(HKEY_LOCAL_MACHINE, kSecurityKey, "PluginLock", "https://HELP.example");
  TestSite listed("https:help.example", kInternetZone);
  TestSite local_file("file:", kLocalZone);
  TestSite shared_file("file:server", kLocalZone);
  TestSite other("https:other.example", kInternetZone);
  const MessageBoxAnswer nobody("Security Alert", IDYES, 500);
  EXPECT_TRUE(PageMayUseControl(listed));
  EXPECT_TRUE(PageMayUseControl(local_file));
  EXPECT_FALSE(PageMayUseControl(shared_file));
  EXPECT_FALSE(PageMayUseControl(other));

  ComPtr<IZkcCaseloomCtl> unhosted;
  ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                 unhosted.PutVoid());
  long code = 0;
  EXPECT_EQ(unhosted->GetLastError(&code), S_OK);
}

TEST_F(SiteLock, RefusesAPageEveryMethodThatChecksIt) {
  SetRegString(HKEY_LOCAL_MACHINE, kSecurityKey, "PluginLock", "https://help.example");
  TestSite other("https:other.example", kInternetZone);
  ComPtr<IZkcCaseloomCtl> control;
  ASSERT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                           control.PutVoid()),
            S_OK);
  other.Host(control.Get());

  // Every method of the control's own interface, called by name as a script calls it.
  const ComPtr<IDispatch> dispatch = control.As<IDispatch>();
  ComPtr<ITypeInfo> info;
  ASSERT_EQ(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, info.Put()), S_OK);
  TYPEATTR* attributes = nullptr;
  ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
  const WORD functions = attributes->cFuncs;
  info->ReleaseTypeAttr(attributes);
  int checked = 0;
  for (WORD index = 0; index < functions; ++index) {
    FUNCDESC* function = nullptr;
    ASSERT_EQ(info->GetFuncDesc(index, &function), S_OK);
    const MEMBERID id = function->memid;
    std::size_t inputs = 0;
    for (SHORT parameter = 0; parameter < function->cParams; ++parameter) {
      if (!(function->lprgelemdescParam[parameter].paramdesc.wParamFlags & PARAMFLAG_FRETVAL)) {
        ++inputs;
      }
    }
    info->ReleaseFuncDesc(function);
    if (id < 1100 || id > 1142) continue;
    std::vector<Variant> arguments(inputs);
    for (Variant& argument : arguments) argument = Variant(MakeBstr(L""));
    DISPPARAMS parameters{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    Variant result;
    EXCEPINFO exception{};
    HRESULT outcome = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                       &parameters, result.Put(), &exception, nullptr);
    // The method's failure may reach the script as the exception's code.
    if (outcome == DISP_E_EXCEPTION) outcome = exception.scode;
    EXPECT_EQ(outcome, E_ACCESSDENIED) << id;
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrHelpFile);
    ++checked;
  }
  EXPECT_EQ(checked, 43);

  Bstr text;
  long code = 0;
  EXPECT_EQ(control->GetLastError(&code), E_ACCESSDENIED);
  EXPECT_EQ(control->GetLastErrorMsg(text.Put()), E_ACCESSDENIED);
  EXPECT_EQ(control->EnableExtension(nullptr, text.Put()), E_ACCESSDENIED);
  EXPECT_EQ(control->SetIdentity(nullptr), E_ACCESSDENIED);
  EXPECT_EQ(control->EnableCmdTarget(VARIANT_TRUE), E_ACCESSDENIED);
  const ComPtr<IZkcCmdTargetEx> target = control.As<IZkcCmdTargetEx>();
  EXPECT_EQ(target->ExecuteCommand(nullptr, 0, 0, nullptr, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(target->Notify(0, 0, 0, 0, nullptr, nullptr, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(target->SetRegistered(0), E_ACCESSDENIED);
  EXPECT_EQ(target->ExecuteCommandAsync(nullptr, 0, 0, nullptr, nullptr, nullptr), E_ACCESSDENIED);
  EXPECT_EQ(control->get_ModuleVersion(text.Put()), S_OK);
}

TEST_F(SiteLock, TrustsNoListThatItCannotRead) {
  TestSite page("https:help.example", kInternetZone);
  EXPECT_TRUE(PageMayUseControl(page));
  SetRegDword(HKEY_LOCAL_MACHINE, kSecurityKey, "PluginLock", 1);
  EXPECT_FALSE(PageMayUseControl(page));
}

TEST_F(SiteLock, AsksTheUserOnceWhenTheMachineLetsThemDecide) {
  SetRegString(HKEY_LOCAL_MACHINE, kSecurityKey, "PluginLock", "https://help.example");
  SetRegString(HKEY_LOCAL_MACHINE, kSecurityKey, "AllowUserOverride",
               "TRUE (set by the help desk)");
  TestSite page("https:other.example", kInternetZone);
  {
    const MessageBoxAnswer no("Security Alert", IDNO);
    EXPECT_FALSE(PageMayUseControl(page));
    EXPECT_TRUE(no.WasAsked());
  }
  {
    const MessageBoxAnswer yes("Security Alert", IDYES);
    EXPECT_TRUE(PageMayUseControl(page));
    EXPECT_TRUE(yes.WasAsked());
  }
  EXPECT_EQ(
      RegKey::Open(HKEY_CURRENT_USER, kAuthorizedKey, KEY_READ).ReadDword("https://other.example"),
      1u);
  const MessageBoxAnswer nobody("Security Alert", IDNO, 500);
  EXPECT_TRUE(PageMayUseControl(page));
  EXPECT_FALSE(nobody.WasAsked());
}

}  // namespace
