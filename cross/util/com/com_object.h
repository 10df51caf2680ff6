// The reference counting and identity of our COM objects, aggregated or not.
#pragma once

#include "cross/util/base/win32.h"

#include <objbase.h>

#include <atomic>
#include <utility>

#include "cross/util/com/module_lock.h"

// The base of every COM class of ours. `First` and `Rest` are the interfaces it implements, or
// bases that implement them; their IUnknown methods all go to the controlling unknown: the outer
// object when aggregated, else our own. Only `First` is given constructor arguments.
template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

  STDMETHODIMP QueryInterface(REFIID iid, void** out) final {
    return outer_->QueryInterface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() final { return outer_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() final { return outer_->Release(); }

  // The non-delegating unknown, which an outer object keeps and which holds the one reference
  // that creation gives.
  IUnknown* GetInnerUnknown() { return &inner_; }

 protected:
  template <class... Args>
  explicit ComObject(IUnknown* outer, Args&&... args)
      : First(std::forward<Args>(args)...), outer_(outer ? outer : &inner_) {}
  virtual ~ComObject() = default;

  // The object's interface for `iid`, cast from `this`; null when it has none. IUnknown is
  // answered before this is asked.
  virtual void* FindInterface(REFIID iid) = 0;

 private:
  class Inner final : public IUnknown {
   public:
    explicit Inner(ComObject& owner) : owner_(owner) {}

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
      if (!out) return E_POINTER;
      *out =
          IsEqualIID(iid, IID_IUnknown) ? static_cast<IUnknown*>(this) : owner_.FindInterface(iid);
      if (!*out) return E_NOINTERFACE;
      static_cast<IUnknown*>(*out)->AddRef();
      return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
      const ULONG left = --references_;
      if (left == 0) delete &owner_;
      return left;
    }

   private:
    ComObject& owner_;
    std::atomic<ULONG> references_ = 1;
  };

  ModuleLock lock_;
  Inner inner_{*this};
  IUnknown* const outer_;
};

// One row of an object's interface table: `Interface`, reached through the base `Via` where the
// object has several ways to it, as with IDispatch under two dual interfaces.
template <class Interface, class Via = Interface>
struct ComInterface {
  template <class Object>
  static void* Find(Object* object, REFIID iid) {
    if (!IsEqualIID(iid, __uuidof(Interface))) return nullptr;
    return static_cast<Interface*>(static_cast<Via*>(object));
  }
};

// For FindInterface: the first row of the table that answers `iid`.
template <class... Rows, class Object>
void* FindComInterface(Object* object, REFIID iid) {
  void* found = nullptr;
  static_cast<void>(((found = Rows::Find(object, iid)) || ...));
  return found;
}
