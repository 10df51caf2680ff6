// Collects the trace while it lives.
#pragma once

#include <mutex>
#include <string>

#include "cross/util/base/critical_section.h"
#include "cross/util/diagnostics/trace.h"

class TraceCapture {
 public:
  explicit TraceCapture(DWORD categories = MAXDWORD, DWORD levels = MAXDWORD) {
    text_.clear();
    QxTrace::Configure({categories, levels, Append});
  }
  TraceCapture(const TraceCapture&) = delete;
  ~TraceCapture() { QxTrace::Configure({}); }

  std::string GetText() const {
    const std::scoped_lock guard(lock_);
    return text_;
  }

 private:
  static void WINAPI Append(const char* line) {
    const std::scoped_lock guard(lock_);
    text_ += line;
  }

  static inline CriticalSection lock_;
  static inline std::string text_;
};
