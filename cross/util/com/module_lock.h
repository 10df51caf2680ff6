// The count that keeps COM from unloading this DLL.
#pragma once

#include <atomic>

// Held by every live object and worker thread.
class ModuleLock {
 public:
  ModuleLock() { Acquire(); }
  ModuleLock(const ModuleLock&) : ModuleLock() {}
  ModuleLock& operator=(const ModuleLock&) = default;
  ~ModuleLock() { Release(); }

  // For IClassFactory::LockServer, whose locks have no scope.
  static void Acquire() { ++count_; }
  static void Release() { --count_; }

  static bool IsHeld() { return count_ > 0; }

 private:
  static inline std::atomic<long> count_ = 0;
};
