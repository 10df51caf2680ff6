// A stand-in for the local support agent's registration object, "ZkcAgent.Register": while it
// lives, a control that the test's thread makes registers with it, and the test drives the control
// as the agent would.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/com/com_ptr.h"
#include "cross/util/text/qx_str.h"
#include "resources/agent.h"

class StandInAgent {
 public:
  // Served to the creating thread's apartment only, so no other process of the test run finds it.
  StandInAgent();
  StandInAgent(const StandInAgent&) = delete;
  ~StandInAgent();

  // The control that registered, while it is registered.
  ComPtr<IZkcCmdTargetEx> GetTarget() const;
  // What the last registration named.
  QxStr GetKey() const;
  int GetUnregistrations() const;

 private:
  DWORD cookie_ = 0;
};
