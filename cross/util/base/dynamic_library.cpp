#include "cross/util/base/dynamic_library.h"

#include <string>

DynamicLibrary DynamicLibrary::LoadSystem(const char* name) {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  // Its own imports come from its folder too, whatever folders the host put first.
  return DynamicLibrary(LoadLibraryExA((std::string(directory) + '\\' + name).c_str(), nullptr,
                                       LOAD_WITH_ALTERED_SEARCH_PATH));
}

DynamicLibrary DynamicLibrary::Load(const char* path) { return DynamicLibrary(LoadLibraryA(path)); }
