// The module's entry points: loading and unloading, the class object, and registration.
#include "cross/util/system/win32.h"

#include <winsock2.h>

#include "collect/sources/registry_calls.h"
#include "control/caseloom/qx_caseloom.h"
#include "control/web/agent_registration.h"
#include "cross/util/com/boundary.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/module_lock.h"
#include "cross/util/com/registrar.h"
#include "cross/util/com/type_library.h"
#include "cross/util/com/worker_thread.h"
#include "cross/util/config/start_up.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/out_of_memory.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/repair/repair_requests.h"
#include "resources/resource_ids.h"
#include "transport/http/http_transport.h"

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

bool AttachProcess() {
  InstallOutOfMemoryHandler();
  QxTrace::Configure(QwReadTraceSettings());
  QwLoadSatelliteDll(ThisModule());
  WSADATA winsock;
  if (const int status = WSAStartup(kWinSockVersion, &winsock); status != 0) {
    QxRaiseError(status);
    return false;
  }
  QxInitHttpTransport();
  WireRepairService();
  DisableThreadLibraryCalls(ThisModule());
  return true;
}

HRESULT RunRegistration(Registration registration) {
  return RunRegistrationResource(ThisModule(), IDR_QXCASELOOM, {{"MODULE", GetThisModulePath()}},
                                 registration);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  switch (reason) {
    case DLL_PROCESS_ATTACH: return AttachProcess();
    case DLL_PROCESS_DETACH: WSACleanup(); return TRUE;
    default: return TRUE;
  }
}

STDAPI DllCanUnloadNow() { return ModuleLock::IsHeld() ? S_FALSE : S_OK; }

STDAPI DllGetClassObject(REFCLSID class_id, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualCLSID(class_id, __uuidof(QxCaseloom))) return CLASS_E_CLASSNOTAVAILABLE;
  return ClassFactory<QxCaseloom>::Get().QueryInterface(iid, out);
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
