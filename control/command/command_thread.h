// The worker thread on which the local agent's queued command runs: one at a time for each
// control, in an apartment of its own, with the agent's interfaces marshalled to it.
#pragma once

#include "cross/util/base/win32.h"

#include <objbase.h>

#include <functional>

#include "cross/util/base/handle.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"

struct QueuedCommand {
  Bstr command;
  DWORD first = 0;
  DWORD second = 0;
  // The agent's interfaces, as the worker's apartment reaches them.
  ComPtr<IUnknown> output;
  ComPtr<IUnknown> context;
  ComPtr<IUnknown> caller;
};

using CommandRunner = std::function<void(const QueuedCommand& command)>;

class CommandThread {
 public:
  CommandThread() = default;
  CommandThread(const CommandThread&) = delete;
  CommandThread& operator=(const CommandThread&) = delete;

  // Runs `run` on a new worker, which holds `owner` until the command has ended and then lets
  // it go through the calling thread's apartment, where the owner's last reference then ends.
  // E_FAIL while the last command still runs, when an interface is missing or can't be
  // marshalled, or when no thread can be started.
  HRESULT Start(BSTR command, DWORD first, DWORD second, IUnknown* output, IUnknown* context,
                IUnknown* caller, ComPtr<IUnknown> owner, CommandRunner run);

  bool IsRunning() const;

 private:
  UniqueHandle worker_;
};
