// Running a command as a child process, with its output captured into files, while the calling
// thread's window messages keep flowing.
#pragma once

#include "cross/util/base/win32.h"

#include <mutex>
#include <optional>

#include "cross/util/base/critical_section.h"
#include "cross/util/system/run_flags.h"
#include "cross/util/text/qx_str.h"

struct CommandOptions {
  // Captured only when the run waits and both files can be made; empty names capture nothing.
  QxStr output_file;
  QxStr error_file;
  QxStr directory;  // empty: the one CreateProcessVariantWrapper picks
  DWORD flags = 0;  // kRun...
};

// The exit code when the command was started, and had ended if the run waits; 0 when it doesn't.
// Messages are dispatched while waiting, so the caller may be re-entered.
std::optional<DWORD> VntlExecuteCommand(const QxStr& command_line,
                                        const CommandOptions& options = {});

// Holds a lock until it goes or is unlocked, once.
using QwScopedLock = std::unique_lock<CriticalSection>;
