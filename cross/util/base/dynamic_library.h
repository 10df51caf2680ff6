// Binds a DLL's entry points at run time.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"

class DynamicLibrary {
 public:
  DynamicLibrary() = default;

  // Loads one of Windows' own DLLs from the system directory, never from the host's current one,
  // and the DLLs that it imports from there first.
  static DynamicLibrary LoadSystem(const char* name);
  // Loads another maker's DLL by its path, or by name along Windows' search order.
  static DynamicLibrary Load(const char* path);

  explicit operator bool() const { return static_cast<bool>(module_); }
  HMODULE Get() const { return module_.Get(); }

  // Null when the DLL or the export is missing: Find<decltype(IsWow64Process)>("IsWow64Process").
  template <class Function>
  Function* Find(const char* name) const {
    const FARPROC address = module_ ? GetProcAddress(module_.Get(), name) : nullptr;
    return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
  }

  // Fills one slot of a table of entry points.
  template <class Function>
  bool Bind(Function*& slot, const char* name) const {
    slot = Find<Function>(name);
    return slot != nullptr;
  }

 private:
  explicit DynamicLibrary(HMODULE module) : module_(module) {}

  UniqueModule module_;
};
