// The base that makes a control the local agent's command target: the agent's queued commands
// run one at a time on a worker, which calls the control's own ExecuteCommand.
#pragma once

#include "cross/util/base/win32.h"

#include "control/command/command_thread.h"
#include "resources/agent.h"

// `Owner` derives from this base and implements the four methods of IZkcCmdTargetEx.
template <class Owner>
class IZkcCmdTargetExImpl : public IZkcCmdTargetEx {
 protected:
  IZkcCmdTargetExImpl() = default;
  virtual ~IZkcCmdTargetExImpl() = default;

  // The command runs directly on the owner, which the worker keeps alive; only the agent's
  // interfaces reach the worker marshalled.
  HRESULT StartCommandThread(BSTR command, DWORD first, DWORD second, IUnknown* output,
                             IUnknown* context, IUnknown* caller) {
    Owner* const owner = static_cast<Owner*>(this);
    return thread_.Start(command, first, second, output, context, caller, ComPtr<IUnknown>(this),
                         [owner](const QueuedCommand& queued) {
                           owner->ExecuteCommand(queued.command.Get(), queued.first, queued.second,
                                                 queued.output.Get(), queued.context.Get());
                         });
  }

 private:
  CommandThread thread_;
};
