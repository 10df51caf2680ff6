/*
 * Loads the type library bound into this module, to hand out interface descriptions and to
 * register or unregister it. GetModuleTypeInfo keeps the library and the descriptions it found in
 * statics behind one lock, while the registration functions load the library afresh. REGKIND_NONE
 * keeps loading from registering anything by itself.
 */
#include "cross/util/com/type_library.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "cross/util/base/critical_section.h"
#include "cross/util/com/worker_thread.h"

namespace {

// The map needs some fixed order, not a meaningful one, and a GUID has no padding bytes to upset
// the comparison.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) < 0; }
};

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  path.resize(GetModuleFileNameW(ThisModule(), path.data(), path.size()));
  return path;
}

ComPtr<ITypeLib> LoadModuleTypeLib() {
  ComPtr<ITypeLib> library;
  LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, library.Put());
  return library;
}

}  // namespace

ComPtr<ITypeInfo> GetModuleTypeInfo(REFGUID interface_id) {
  static CriticalSection lock;
  static ComPtr<ITypeLib> library;
  static std::map<GUID, ComPtr<ITypeInfo>, GuidLess> infos;
  const std::scoped_lock guard(lock);
  ComPtr<ITypeInfo>& info = infos[interface_id];
  // A failed lookup leaves an empty entry behind, so it is tried again at the next call.
  if (!info) {
    if (!library) library = LoadModuleTypeLib();
    if (library) library->GetTypeInfoOfGuid(interface_id, info.Put());
  }
  return info;
}

HRESULT RegisterModuleTypeLib() {
  std::wstring path = ModulePath();
  ComPtr<ITypeLib> library;
  if (const HRESULT result = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library.Put());
      FAILED(result)) {
    return result;
  }
  return RegisterTypeLib(library.Get(), path.data(), nullptr);
}

HRESULT UnregisterModuleTypeLib() {
  const ComPtr<ITypeLib> library = LoadModuleTypeLib();
  if (!library) return TYPE_E_CANTLOADLIBRARY;
  TLIBATTR* attributes = nullptr;
  if (const HRESULT result = library->GetLibAttr(&attributes); FAILED(result)) return result;
  // The attributes belong to the library and can't be read after their release.
  const TLIBATTR copy = *attributes;
  library->ReleaseTLibAttr(attributes);
  return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid,
                           copy.syskind);
}
