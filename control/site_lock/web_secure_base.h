// The site lock: once a browser hosts the control in safe-for-scripting mode, only the pages that
// the machine allows may use it. The verdict is reached on the first call that asks and kept.
#pragma once

#include "cross/util/base/win32.h"

#include <ocidl.h>

#include <optional>
#include <string_view>

#include "cross/util/com/com_ptr.h"
#include "cross/util/com/object_safety.h"
#include "cross/util/text/qx_str.h"

class ZkcWebSecureBaseEx : public IObjectWithSite, public IObjectSafety {
 public:
  // IObjectWithSite
  STDMETHODIMP SetSite(IUnknown* site) override;
  STDMETHODIMP GetSite(REFIID iid, void** site) override;

  // IObjectSafety. Setting the options arms the lock.
  STDMETHODIMP GetInterfaceSafetyOptions(REFIID iid, DWORD* supported, DWORD* enabled) override;
  STDMETHODIMP SetInterfaceSafetyOptions(REFIID iid, DWORD mask, DWORD enabled) override;

  bool IsAllowed();

 protected:
  ZkcWebSecureBaseEx() = default;
  virtual ~ZkcWebSecureBaseEx() = default;

  // "scheme://host" of the hosting page, when it may be checked at all.
  std::optional<QxStr> GetHostUrl() const;
  bool CheckUrl(std::string_view url) const;

 private:
  ComPtr<IUnknown> site_;
  bool armed_ = false;
  bool verdict_ = false;
  bool decided_ = false;
  DWORD safety_options_ = 0;
};
