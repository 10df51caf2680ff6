// The guard that keeps C++ exceptions inside the DLL.
#pragma once

#include "cross/util/base/win32.h"

#include <new>

// Wraps the body of everything that foreign code calls: exports, COM methods, callbacks, threads.
template <class Work>
HRESULT GuardBoundary(Work&& work) noexcept {
  try {
    return work();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_UNEXPECTED;
  }
}
