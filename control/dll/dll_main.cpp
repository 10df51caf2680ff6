// The module's entry points: loading and unloading, the class object, and registration.
#include "cross/util/base/win32.h"

#include <winsock2.h>

#include <mutex>

#include "collect/sources/registry_calls.h"
#include "control/caseloom/qx_caseloom.h"
#include "control/web/agent_registration.h"
#include "cross/util/base/critical_section.h"
#include "cross/util/com/boundary.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/module_lock.h"
#include "cross/util/com/registrar.h"
#include "cross/util/com/type_library.h"
#include "cross/util/com/worker_thread.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/repair/repair_requests.h"
#include "cross/util/startup/start_up.h"
#include "resources/resource_ids.h"

namespace {

constexpr WORD kWinSockVersion = MAKEWORD(1, 1);

// File and registry operations that Windows refuses go to the agent's repair service.
void WireRepairService() {
  FileCalls& calls = QwFileCalls();
  calls.repair_copy_file = QwRepairCopyFile;
  calls.repair_delete_file = QwRepairDeleteFile;
  calls.repair_create_directory = QwRepairCreateDirectory;
  QxRegistryCalls().repair_registry = QwRepairRegistryRequest;
}

// What DllMain may not do under the loader lock, where loading a DLL or starting WinSock can hang
// the host, is done when the first control is asked for. The first control's construction binds
// WinInet.
class ModuleStart {
 public:
  // Once: the trace's settings, the language satellite before the module's own strings, and the
  // out-of-memory prompt, whose texts come from them. Then WinSock, which is tried again at the
  // next request after it failed to start, as another load of the DLL would try it; the failure
  // is recorded on the calling thread's list. ERROR_SUCCESS, or the failure.
  static DWORD Run() {
    const std::scoped_lock hold(lock_);
    if (!configured_) {
      QwStartModule(ThisModule());
      configured_ = true;
    }
    if (!winsock_started_) {
      WSADATA winsock;
      if (const int status = WSAStartup(kWinSockVersion, &winsock); status != 0) {
        QxRaiseError(status);
        return static_cast<DWORD>(status);
      }
      winsock_started_ = true;
    }
    return ERROR_SUCCESS;
  }

  // WinSock ends once COM may unload the DLL, which it does outside the loader lock; the next
  // control starts it again.
  static void StopUnlessUsed() {
    const std::scoped_lock hold(lock_);
    if (!winsock_started_ || ModuleLock::IsHeld()) return;
    WSACleanup();
    winsock_started_ = false;
  }

 private:
  static inline CriticalSection lock_;
  static inline bool configured_ = false;
  static inline bool winsock_started_ = false;
};

HRESULT RunRegistration(Registration registration) {
  return RunRegistrationResource(ThisModule(), IDR_QXCASELOOM, {{"MODULE", GetThisModulePath()}},
                                 registration);
}

}  // namespace

// Under the loader lock only what calls no other DLL's code that could wait for it.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) {
    WireRepairService();
    DisableThreadLibraryCalls(ThisModule());
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() {
  if (ModuleLock::IsHeld()) return S_FALSE;
  ModuleStart::StopUnlessUsed();
  return S_OK;
}

STDAPI DllGetClassObject(REFCLSID class_id, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(class_id, __uuidof(QxCaseloom))) return CLASS_E_CLASSNOTAVAILABLE;
  return GuardBoundary([&] {
    if (const DWORD failure = ModuleStart::Run(); failure != ERROR_SUCCESS) {
      return HRESULT_FROM_WIN32(failure);
    }
    return ClassFactory<QxCaseloom>::Get().QueryInterface(iid, out);
  });
}

STDAPI DllRegisterServer() {
  return GuardBoundary([] {
    const HRESULT result = RunRegistration(Registration::kRegister);
    return FAILED(result) ? result : RegisterModuleTypeLib();
  });
}

STDAPI DllUnregisterServer() {
  return GuardBoundary([] {
    const HRESULT result = RunRegistration(Registration::kUnregister);
    const HRESULT library = UnregisterModuleTypeLib();
    return FAILED(result) ? result : library;
  });
}
