// Collects what the other processes of this Windows installation send to the debugger output
// while it lives, as a debug monitor does, so that a test can read the trace of the DLL inside
// another program. One at a time.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "cross/util/base/critical_section.h"
#include "cross/util/base/handle.h"

class DebugOutputCapture {
 public:
  DebugOutputCapture();
  DebugOutputCapture(const DebugOutputCapture&) = delete;
  ~DebugOutputCapture();

  std::string GetText() const;

 private:
  void Listen();

  UniqueHandle mutex_;
  UniqueHandle mapping_;
  UniqueHandle buffer_ready_;
  UniqueHandle data_ready_;
  const char* buffer_ = nullptr;
  std::atomic<bool> stop_ = false;
  mutable CriticalSection lock_;
  std::string text_;
  std::thread listener_;
};
