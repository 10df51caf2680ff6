#include "cross/util/text/resource_strings.h"

#include <span>

namespace {

constexpr std::size_t kMaxResourceModules = 68;

HMODULE resource_modules[kMaxResourceModules];
std::size_t resource_module_count = 0;

QxStr LoadFrom(HMODULE module, UINT id) {
  QxStr text;
  for (int size = MAX_PATH;; size += MAX_PATH) {
    const int length = LoadStringA(module, id, text.GetBuffer(size), size);
    text.ReleaseBuffer(length);
    // A text that was cut can end one byte early, before a double-byte character.
    if (length + 2 < size) return text;
  }
}

}  // namespace

void QwAddResourceModule(HMODULE module) {
  if (resource_module_count < kMaxResourceModules) {
    resource_modules[resource_module_count++] = module;
  }
}

QxStr QwLoadString(HMODULE module, UINT id) {
  if (module) return LoadFrom(module, id);
  if (resource_module_count == 0) return LoadFrom(GetModuleHandleA(nullptr), id);
  for (const HMODULE listed : std::span(resource_modules, resource_module_count)) {
    if (QxStr text = LoadFrom(listed, id); !text.IsEmpty()) return text;
  }
  return {};
}
