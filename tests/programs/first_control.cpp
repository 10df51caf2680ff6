// A host of the DLL: "first_control DLL" loads it, then makes its first control, and tells after
// each step whether WinInet is loaded, and at the end whether a language satellite's code ran.
#include "cross/util/base/win32.h"

#include <objbase.h>

#include <cstdio>

namespace {

constexpr wchar_t kControlClass[] = L"{7C3F2A40-91D6-4B8E-A25C-6E0F1B9D4C37}";

const char* WinInet() { return GetModuleHandleA("wininet.dll") ? "loaded" : "not loaded"; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  CoInitialize(nullptr);
  const HMODULE module = LoadLibraryA(argv[1]);
  if (!module) return 3;
  std::printf("after the load: WinInet %s\n", WinInet());
  const auto get_class_object = reinterpret_cast<HRESULT(WINAPI*)(REFCLSID, REFIID, void**)>(
      reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  CLSID control_class{};
  CLSIDFromString(kControlClass, &control_class);
  IClassFactory* factory = nullptr;
  IUnknown* control = nullptr;
  if (!get_class_object ||
      FAILED(
          get_class_object(control_class, IID_IClassFactory, reinterpret_cast<void**>(&factory))) ||
      FAILED(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&control)))) {
    return 4;
  }
  std::printf("after the first control: WinInet %s\n", WinInet());
  control->Release();
  factory->Release();
  std::printf("satellite code %s\n",
              GetEnvironmentVariableA("QX_SATELLITE_RAN", nullptr, 0) ? "ran" : "did not run");
  CoUninitialize();
  return 0;
}
