#include "control/site_lock/web_secure_base.h"

#include <urlmon.h>

#include "control/site_lock/plugin_lock.h"
#include "control/site_lock/url_check.h"

namespace {

constexpr DWORD kSupportedSafety =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
constexpr std::size_t kMaxHostUrl = 4096;
constexpr DWORD kMaxSecurityId = MAX_PATH;

}  // namespace

STDMETHODIMP ZkcWebSecureBaseEx::SetSite(IUnknown* site) {
  site_ = ComPtr<IUnknown>(site);
  return S_OK;
}

STDMETHODIMP ZkcWebSecureBaseEx::GetSite(REFIID iid, void** site) {
  if (!site) return E_POINTER;
  *site = nullptr;
  return site_ ? site_->QueryInterface(iid, site) : E_FAIL;
}

STDMETHODIMP ZkcWebSecureBaseEx::GetInterfaceSafetyOptions(REFIID iid, DWORD* supported,
                                                           DWORD* enabled) {
  if (!supported || !enabled) return E_POINTER;
  ComPtr<IUnknown> answered;
  if (FAILED(static_cast<IObjectSafety*>(this)->QueryInterface(iid, answered.PutVoid()))) {
    *supported = *enabled = 0;
    return E_NOINTERFACE;
  }
  *supported = kSupportedSafety;
  *enabled = safety_options_;
  return S_OK;
}

STDMETHODIMP ZkcWebSecureBaseEx::SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) {
  // Whatever the host asks for, asking at all means that a browser hosts the control.
  armed_ = true;
  ComPtr<IUnknown> answered;
  if (FAILED(static_cast<IObjectSafety*>(this)->QueryInterface(iid, answered.PutVoid()))) {
    return E_NOINTERFACE;
  }
  if (mask & ~kSupportedSafety) return E_FAIL;
  safety_options_ = (safety_options_ & ~mask) | (enabled & mask);
  return S_OK;
}

bool ZkcWebSecureBaseEx::IsAllowed() {
  if (decided_) return verdict_;
  decided_ = true;
  if (!armed_) {
    verdict_ = true;
  } else {
    const std::optional<QxStr> page = GetHostUrl();
    verdict_ = page && CheckUrl(*page);
  }
  return verdict_;
}

std::optional<QxStr> ZkcWebSecureBaseEx::GetHostUrl() const {
  if (!armed_ || !site_) return std::nullopt;
  const ComPtr<IServiceProvider> services = site_.As<IServiceProvider>();
  ComPtr<IInternetHostSecurityManager> security;
  if (!services ||
      FAILED(services->QueryService(SID_SInternetHostSecurityManager,
                                    IID_IInternetHostSecurityManager, security.PutVoid())) ||
      !security) {
    return std::nullopt;
  }
  BYTE identity[kMaxSecurityId];
  DWORD size = kMaxSecurityId;
  if (FAILED(security->GetSecurityId(identity, &size, 0)) || size > kMaxSecurityId) {
    return std::nullopt;
  }
  const std::optional<HostPage> page = ZkcParseSecurityId({identity, size}, kMaxHostUrl);
  if (!page || !page->allowed) return std::nullopt;
  return page->url;
}

bool ZkcWebSecureBaseEx::CheckUrl(std::string_view url) const {
  if (!armed_) return true;
  const std::optional<SplitUrl> split = ZkcSplitUrl(url);
  if (!split) return false;
  const QxStr page = split->scheme + "://" + split->host;
  return ZkcIsExemptUrl(page) || ZkcCheckPluginLock(page);
}
