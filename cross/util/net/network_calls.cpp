#include "cross/util/net/network_calls.h"

#include <mutex>

#include "cross/util/base/critical_section.h"

namespace {

CriticalSection ws_control_lock;
WsControlFunction* ws_control = nullptr;

WsControlFunction* FindWsControl() {
  const std::scoped_lock guard(ws_control_lock);
  if (!ws_control) {
    // Looked for among the loaded modules only; once found, it is kept for the process.
    const HMODULE module = GetModuleHandleA("WSOCK32.DLL");
    const FARPROC address = module ? GetProcAddress(module, "WsControl") : nullptr;
    ws_control = reinterpret_cast<WsControlFunction*>(reinterpret_cast<void*>(address));
  }
  return ws_control;
}

RasBinding BindRas() {
  RasBinding binding;
  binding.library = DynamicLibrary::LoadSystem("rasapi32.dll");
  binding.loaded = static_cast<bool>(binding.library);
  binding.library.Bind(binding.enum_connections, "RasEnumConnectionsA");
  return binding;
}

NetbiosFunction* BindNetbios() {
  // Kept for the process: the entry point is asked for again and again, and the DLL is small.
  static const DynamicLibrary library = DynamicLibrary::LoadSystem("netapi32.dll");
  return library.Find<NetbiosFunction>("Netbios");
}

NetworkCalls MakeWindowsNetworkCalls() {
  NetworkCalls calls;
  calls.platform = CachedOsVersion().platform;
  calls.vista_or_later = QwIsVista(/*or_later=*/true);
  calls.query_dos_device = QueryDosDeviceA;
  calls.define_dos_device = DefineDosDeviceA;
  calls.create_file = CreateFileA;
  calls.device_io_control = DeviceIoControl;
  calls.close_handle = CloseHandle;
  calls.netbios = BindNetbios();
  calls.find_ws_control = FindWsControl;
  calls.bind_ras = BindRas;
  return calls;
}

}  // namespace

const NetworkCalls& WindowsNetworkCalls() {
  static const NetworkCalls calls = MakeWindowsNetworkCalls();
  return calls;
}
