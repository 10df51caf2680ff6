// Turning a privilege of the process's token on and off.
#pragma once

#include "cross/util/system/win32.h"

// False, with the reason reported, when the token lacks the privilege or can't be changed.
bool QwEnablePrivilege(const char* privilege, bool enable);

// Holds a privilege on for a scope, and turns it off again at its end.
class ScopedPrivilege {
 public:
  explicit ScopedPrivilege(const char* privilege)
      : privilege_(privilege), enabled_(QwEnablePrivilege(privilege, true)) {}
  ScopedPrivilege(const ScopedPrivilege&) = delete;
  ScopedPrivilege& operator=(const ScopedPrivilege&) = delete;
  ~ScopedPrivilege() {
    if (enabled_) QwEnablePrivilege(privilege_, false);
  }

 private:
  const char* privilege_;
  bool enabled_;
};
