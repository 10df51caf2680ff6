// A browser's side of a hosted control: the site that tells the control which page it is on, and
// a user who answers the next message box.
#pragma once

#include "cross/util/base/win32.h"

#include <servprov.h>
#include <urlmon.h>

#include <string>
#include <thread>

#include "cross/util/com/com_ptr.h"

// The page's security identity, as a browser gives it: "scheme:host" and the zone's four bytes.
class TestSite final : public IServiceProvider, public IInternetHostSecurityManager {
 public:
  TestSite(std::string_view scheme_and_host, DWORD zone);

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  STDMETHODIMP QueryService(REFGUID service, REFIID iid, void** out) override;
  STDMETHODIMP GetSecurityId(BYTE* id, DWORD* size, DWORD_PTR) override;
  STDMETHODIMP ProcessUrlAction(DWORD, BYTE*, DWORD, BYTE*, DWORD, DWORD, DWORD) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP QueryCustomPolicy(REFGUID, BYTE**, DWORD*, BYTE*, DWORD, DWORD) override {
    return E_NOTIMPL;
  }

  // Hosts `object` in safe-for-scripting mode, as a browser would.
  void Host(IUnknown* object);

 private:
  std::string identity_;
};

// Presses a button of the next message box with this caption, if one comes within the wait.
class MessageBoxAnswer {
 public:
  MessageBoxAnswer(const char* caption, int button, DWORD wait_ms = 10000);
  MessageBoxAnswer(const MessageBoxAnswer&) = delete;
  ~MessageBoxAnswer();

  bool WasAsked() const { return asked_; }

 private:
  std::thread thread_;
  bool asked_ = false;
};
