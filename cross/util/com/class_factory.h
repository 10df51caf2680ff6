// The class object that COM asks for a new instance of one of our classes.
#pragma once

#include "cross/util/base/win32.h"

#include <objbase.h>

#include "cross/util/com/boundary.h"
#include "cross/util/com/module_lock.h"

// One factory a class, for the life of the module. `Object` derives from ComObject and is made
// from its outer unknown, which is null when it is not aggregated. While a client holds the
// factory, the module stays loaded.
template <class Object>
class ClassFactory final : public IClassFactory {
 public:
  static ClassFactory& Get() {
    static ClassFactory factory;
    return factory;
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IClassFactory)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // The factory is never deleted: its references are the module's.
  STDMETHODIMP_(ULONG) AddRef() override {
    ModuleLock::Acquire();
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    ModuleLock::Release();
    return 1;
  }

  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    // An outer object may hold nothing but our inner unknown.
    if (outer && !IsEqualIID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    return GuardBoundary([&] {
      IUnknown* const inner = (new Object(outer))->GetInnerUnknown();
      const HRESULT result = inner->QueryInterface(iid, out);
      // Drops the reference of creation, and with it an object that lacks the interface.
      inner->Release();
      return result;
    });
  }

  STDMETHODIMP LockServer(BOOL lock) override {
    lock ? ModuleLock::Acquire() : ModuleLock::Release();
    return S_OK;
  }

 private:
  ClassFactory() = default;
};
