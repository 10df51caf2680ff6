#include "control/caseloom/qx_caseloom.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/diagnostics/errors.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"
#include "transport/https/request_flags.h"

namespace {

class Caseloom : public testing::Test {
 protected:
  Caseloom() {
    CoInitialize(nullptr);
    QxClearErrors();
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control_.PutVoid()),
              S_OK);
  }
  ~Caseloom() override {
    control_.Reset();
    CoUninitialize();
  }

  QxStr LastErrorMessage() {
    Bstr message;
    EXPECT_EQ(control_->GetLastErrorMsg(message.Put()), S_OK);
    return QxBSTRToAnsi(message.Get());
  }

  ComPtr<IZkcCaseloomCtl> control_;
};

TEST_F(Caseloom, SwitchesErrorExceptionsOnlyWithTrue) {
  VARIANT_BOOL enabled = VARIANT_FALSE;
  EXPECT_EQ(control_->ErrorExceptionsEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
  EXPECT_EQ(control_->EnableErrorExceptions(1), S_OK);
  EXPECT_EQ(control_->ErrorExceptionsEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_FALSE);
  EXPECT_EQ(control_->EnableErrorExceptions(VARIANT_TRUE), S_OK);
  EXPECT_EQ(control_->ErrorExceptionsEnabled(&enabled), S_OK);
  EXPECT_EQ(enabled, VARIANT_TRUE);
}

TEST_F(Caseloom, KeepsErrorsForTheLastErrorMethodsWhenExceptionsAreOff) {
  control_->EnableErrorExceptions(VARIANT_FALSE);
  QxRaiseError(kErrDecrypt);
  QxRaiseError(kErrCopyOnReboot);
  Bstr path;
  EXPECT_EQ(control_->GetModulePath(path.Put()), S_FALSE);
  EXPECT_TRUE(QxBSTRToAnsi(path.Get()).MatchNoCase("*.exe"));

  long code = 0;
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(static_cast<DWORD>(code), kErrDecrypt);
  EXPECT_EQ(control_->GetLastError(nullptr), E_INVALIDARG);
  EXPECT_EQ(LastErrorMessage(),
            "(01)536870986=Some files are currently in use and will be copied over on reboot.\n"
            "(02)536870972=Error decrypting data.\n\n");
  EXPECT_EQ(LastErrorMessage(), "");
  EXPECT_EQ(control_->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 0);
}

TEST_F(Caseloom, RefusesOverlongArgumentsAndNullOutPointers) {
  QxRaiseError(kErrDecrypt);
  const Bstr long_text = MakeBstr(std::wstring(kMaxArgumentLength, L'x'));
  EXPECT_EQ(control_->EnableExtension(long_text.Get(), nullptr), E_FAIL);
  EXPECT_EQ(QxGetErrorCount(), 0u);
  const Bstr identity = MakeBstr(std::wstring(kMaxIdentityLength + 1, L'x'));
  EXPECT_EQ(control_->SetIdentity(identity.Get()), E_FAIL);

  EXPECT_EQ(control_->GetModulePath(nullptr), E_POINTER);
  EXPECT_EQ(control_->get_ModuleVersion(nullptr), E_POINTER);
  EXPECT_EQ(control_->GetLastErrorMsg(nullptr), E_POINTER);
  EXPECT_EQ(control_->GetHistoryFile(nullptr), E_NOTIMPL);
}

TEST_F(Caseloom, GivesScriptsThePublishedTextAsTheDescription) {
  const ComPtr<IDispatch> dispatch = control_.As<IDispatch>();
  ASSERT_TRUE(dispatch);
  LPOLESTR name = const_cast<LPOLESTR>(L"GetModulePath");
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
  EXPECT_EQ(id, 1002);

  QxRaiseError(kErrBufferTooSmall);
  DISPPARAMS none{};
  Variant result;
  EXCEPINFO exception{};
  EXPECT_EQ(dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none,
                             result.Put(), &exception, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.scode, E_FAIL);
  EXPECT_EQ(QxBSTRToAnsi(exception.bstrDescription), "(01)536870967=The buffer is too small.\n");
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
}

TEST_F(Caseloom, AnswersItsInterfacesWithOneIdentity) {
  const ComPtr<IUnknown> identity = control_.As<IUnknown>();
  for (const ComPtr<IUnknown>& other :
       {control_.As<IZkcWebCtl>().As<IUnknown>(), control_.As<IDispatch>().As<IUnknown>()}) {
    EXPECT_EQ(other.Get(), identity.Get());
  }
  EXPECT_FALSE(control_.As<IClassFactory>());
}

TEST_F(Caseloom, CanBeAggregated) {
  struct Outer : IUnknown {
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (IsEqualIID(iid, IID_IUnknown)) {
        *out = this;
        AddRef();
        return S_OK;
      }
      return inner->QueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    ComPtr<IUnknown> inner;
    ULONG references = 1;
  } outer;

  IClassFactory& factory = ClassFactory<QxCaseloom>::Get();
  ComPtr<IZkcCaseloomCtl> refused;
  EXPECT_EQ(factory.CreateInstance(&outer, __uuidof(IZkcCaseloomCtl), refused.PutVoid()),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(factory.CreateInstance(&outer, IID_IUnknown, outer.inner.PutVoid()), S_OK);
  {
    const ComPtr<IZkcWebCtl> inner = outer.inner.As<IZkcWebCtl>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(outer.references, 2u);
    EXPECT_EQ(inner.As<IUnknown>().Get(), static_cast<IUnknown*>(&outer));
  }
  outer.inner.Reset();
  EXPECT_EQ(outer.references, 1u);
}

TEST_F(Caseloom, LetsAPageChooseWhetherHttpsResponsesAreCached) {
  const auto cache_write_barred = [] {
    DWORD flags = 0;
    QxGetHttpsRequestFlags(flags);
    return (flags & INTERNET_FLAG_NO_CACHE_WRITE) != 0;
  };
  EXPECT_FALSE(cache_write_barred());
  const struct {
    const wchar_t* options;
    bool barred;
  } steps[] = {
      {L"/httpscache disable", true},
      {L"/other \"/HTTPSCACHE\" ENABLE", false},
      {L"/httpscache disable /httpscache", true},
      {L"", true},
  };
  for (const auto& step : steps) {
    Bstr untouched;
    EXPECT_EQ(control_->EnableExtension(MakeBstr(step.options).Get(), untouched.Put()), S_OK);
    EXPECT_FALSE(untouched);
    EXPECT_EQ(cache_write_barred(), step.barred) << QxStr(step.options).c_str();
  }
}

TEST(CaseloomIdentity, SetsUpTheContextForASafeProviderOnly) {
  CoInitialize(nullptr);
  const TestContext context;
  const TestRegistry registry;
  ComPtr<IZkcCaseloomCtl> control;
  ASSERT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                           control.PutVoid()),
            S_OK);
  EXPECT_EQ(control->SetIdentity(MakeBstr(L"acme").Get()), S_OK);
  EXPECT_EQ(ZkcGetContextValue("ProviderId"), "acme");
  for (const wchar_t* unsafe : {L"..", L"..\\other", L"a/b", L"C:x"}) {
    EXPECT_EQ(control->SetIdentity(MakeBstr(unsafe).Get()), E_FAIL) << QxStr(unsafe).c_str();
    EXPECT_EQ(ZkcGetContextValue("ProviderId"), "acme");
  }
  control.Reset();
  CoUninitialize();
}

TEST_F(Caseloom, LeavesAnAbsentAgentAlone) {
  EXPECT_EQ(control_->EnableCmdTarget(VARIANT_FALSE), S_OK);
  EXPECT_EQ(control_->EnableCmdTarget(VARIANT_TRUE), S_OK);
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

}  // namespace
