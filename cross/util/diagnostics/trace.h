// Diagnostic lines for the debugger, filtered by category and level.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdarg>

#include "cross/util/text/qx_str.h"

// Categories: bits of the setting "TraceMask".
inline constexpr DWORD kTraceErrors = 1;
inline constexpr DWORD kTraceLibrary = 2;

// Levels: bits of the setting "LevelMask".
inline constexpr DWORD kLevelError = 1;
inline constexpr DWORD kLevelWarning = 2;
inline constexpr DWORD kLevelDetail = 8;

// Tracing keeps the thread's last error.
class QxTrace {
 public:
  struct Options {
    DWORD categories = kTraceErrors;
    DWORD levels = kLevelError;
    decltype(OutputDebugStringA)* write = OutputDebugStringA;
  };

  // For start-up only: the options are read without a lock.
  static void Configure(const Options& options);

  QX_PRINTF(2, 3) static void TraceError(DWORD category, const char* format, ...);
  QX_PRINTF(2, 3) static void TraceWarning(DWORD category, const char* format, ...);
  QX_PRINTF(2, 3) static void TraceDetail(DWORD category, const char* format, ...);

 private:
  static void Output(DWORD level, DWORD category, const char* format, va_list arguments);
};
