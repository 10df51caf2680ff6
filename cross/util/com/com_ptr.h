// An owning pointer to a COM interface.
#pragma once

#include "cross/util/base/win32.h"

#include <objbase.h>

#include <utility>

template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own; Adopt takes over the caller's.
  explicit ComPtr(Interface* pointer) : pointer_(pointer) {
    if (pointer_) pointer_->AddRef();
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(other.Detach()) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() { Reset(); }

  static ComPtr Adopt(Interface* pointer) {
    ComPtr adopted;
    adopted.pointer_ = pointer;
    return adopted;
  }

  explicit operator bool() const { return pointer_ != nullptr; }
  Interface* operator->() const { return pointer_; }
  Interface* Get() const { return pointer_; }

  // For an out parameter; releases what was held.
  Interface** Put() {
    Reset();
    return &pointer_;
  }
  void** PutVoid() { return reinterpret_cast<void**>(Put()); }
  [[nodiscard]] Interface* Detach() { return std::exchange(pointer_, nullptr); }
  void Reset() {
    if (Interface* const held = Detach()) held->Release();
  }

  HRESULT Create(REFCLSID class_id, DWORD context = CLSCTX_ALL) {
    return CoCreateInstance(class_id, nullptr, context, __uuidof(Interface), PutVoid());
  }
  // By program id, or by class id when the name begins with a brace.
  HRESULT Create(const wchar_t* name, DWORD context = CLSCTX_ALL) {
    CLSID class_id;
    const HRESULT found =
        name[0] == L'{' ? CLSIDFromString(name, &class_id) : CLSIDFromProgID(name, &class_id);
    return SUCCEEDED(found) ? Create(class_id, context) : found;
  }

  // The same object's other interface; empty when it has none.
  template <class Other>
  ComPtr<Other> As() const {
    ComPtr<Other> other;
    if (pointer_) pointer_->QueryInterface(__uuidof(Other), other.PutVoid());
    return other;
  }

 private:
  Interface* pointer_ = nullptr;
};
