#include "cross/util/base/dynamic_library.h"

#include <string>

DynamicLibrary DynamicLibrary::LoadSystem(const char* name) {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return Load((std::string(directory) + '\\' + name).c_str());
}

DynamicLibrary DynamicLibrary::Load(const char* path) { return DynamicLibrary(LoadLibraryA(path)); }
