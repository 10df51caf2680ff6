// A value of which every thread has its own.
#pragma once

#include "cross/util/base/win32.h"

#include <map>
#include <memory>
#include <mutex>

#include "cross/util/base/critical_section.h"

// Stands in for thread_local, whose destructors would run at the end of a host's thread, when this
// DLL may be gone. The values here live until the DLL unloads or their thread's id is reused.
template <class T>
class PerThread {
 public:
  PerThread() = default;
  ~PerThread() { TlsFree(slot_); }

  // The calling thread's value, value-initialised at first use. Keeps the thread's last error.
  T& Get() {
    const DWORD last_error = GetLastError();
    T* value = static_cast<T*>(TlsGetValue(slot_));
    if (!value) value = Adopt();
    SetLastError(last_error);
    return *value;
  }

 private:
  T* Adopt() {
    const std::scoped_lock lock(lock_);
    std::unique_ptr<T>& value = values_[GetCurrentThreadId()];
    // With a slot, a value found here was left by an ended thread; without, it is this thread's.
    if (!value || slot_ != TLS_OUT_OF_INDEXES) value = std::make_unique<T>();
    TlsSetValue(slot_, value.get());
    return value.get();
  }

  const DWORD slot_ = TlsAlloc();
  CriticalSection lock_;
  std::map<DWORD, std::unique_ptr<T>> values_;
};
