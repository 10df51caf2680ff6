// Owning types for Win32 handles and memory.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdio>
#include <type_traits>
#include <utility>

// Owns one resource that `Close` gives back. Null and INVALID_HANDLE_VALUE both mean none, so the
// result of any Win32 call can be wrapped first and tested afterwards.
template <class T, auto Close>
class UniqueResource {
 public:
  UniqueResource() = default;
  explicit UniqueResource(T value) : value_(value) {}
  UniqueResource(UniqueResource&& other) noexcept : value_(other.Detach()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    Reset(other.Detach());
    return *this;
  }
  ~UniqueResource() { Reset(); }

  explicit operator bool() const {
    if constexpr (std::is_same_v<T, HANDLE> || std::is_same_v<T, UINT_PTR>) {
      if (reinterpret_cast<HANDLE>(value_) == INVALID_HANDLE_VALUE) return false;
    }
    return value_ != T{};
  }
  T Get() const { return value_; }

  // For an out parameter; releases what was held.
  T* Put() {
    Reset();
    return &value_;
  }
  [[nodiscard]] T Detach() { return std::exchange(value_, T{}); }

  // Keeps the thread's last error, so that clean-up never hides the reason for a failure.
  void Reset(T value = T{}) {
    if (*this) {
      const DWORD last_error = GetLastError();
      Close(value_);
      SetLastError(last_error);
    }
    value_ = value;
  }

 private:
  T value_{};
};

using UniqueHandle = UniqueResource<HANDLE, CloseHandle>;
using UniqueFile = UniqueResource<std::FILE*, std::fclose>;
using UniqueFind = UniqueResource<HANDLE, FindClose>;
using UniqueModule = UniqueResource<HMODULE, FreeLibrary>;
using UniqueServiceHandle = UniqueResource<SC_HANDLE, CloseServiceHandle>;
template <class T>
using UniqueLocal = UniqueResource<T*, LocalFree>;
