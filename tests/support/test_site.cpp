#include "tests/support/test_site.h"

#include <ocidl.h>

#include "cross/util/com/object_safety.h"
#include "tests/support/test.h"

TestSite::TestSite(std::string_view scheme_and_host, DWORD zone) : identity_(scheme_and_host) {
  identity_.append(reinterpret_cast<const char*>(&zone), sizeof zone);
}

STDMETHODIMP TestSite::QueryInterface(REFIID iid, void** out) {
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IServiceProvider)) {
    *out = static_cast<IServiceProvider*>(this);
  } else if (IsEqualIID(iid, IID_IInternetHostSecurityManager)) {
    *out = static_cast<IInternetHostSecurityManager*>(this);
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  return S_OK;
}

STDMETHODIMP TestSite::QueryService(REFGUID service, REFIID iid, void** out) {
  if (!IsEqualGUID(service, SID_SInternetHostSecurityManager)) return E_NOINTERFACE;
  return QueryInterface(iid, out);
}

STDMETHODIMP TestSite::GetSecurityId(BYTE* id, DWORD* size, DWORD_PTR) {
  if (*size < identity_.size()) return E_NOT_SUFFICIENT_BUFFER;
  std::copy(identity_.begin(), identity_.end(), id);
  *size = identity_.size();
  return S_OK;
}

void TestSite::Host(IUnknown* object) {
  const ComPtr<IUnknown> control(object);
  ASSERT_EQ(control.As<IObjectWithSite>()->SetSite(static_cast<IServiceProvider*>(this)), S_OK);
  const DWORD safe = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
  ASSERT_EQ(control.As<IObjectSafety>()->SetInterfaceSafetyOptions(IID_IDispatch, safe, safe),
            S_OK);
}

MessageBoxAnswer::MessageBoxAnswer(const char* caption, int button, DWORD wait_ms)
    : thread_([this, caption, button, wait_ms] {
        constexpr DWORD kPoll = 10;
        for (DWORD waited = 0; waited < wait_ms; waited += kPoll) {
          if (const HWND box = FindWindowA(nullptr, caption)) {
            asked_ = true;
            PostMessageA(box, WM_COMMAND, button, 0);
            return;
          }
          Sleep(kPoll);
        }
      }) {}

MessageBoxAnswer::~MessageBoxAnswer() { thread_.join(); }
