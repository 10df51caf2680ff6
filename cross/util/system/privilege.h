// Turning a privilege of the process's token on and off.
#pragma once

#include "cross/util/base/win32.h"

// False, with the reason reported, when the token lacks the privilege or can't be changed.
// `was_enabled`, when given, receives whether the privilege was on before.
bool QwEnablePrivilege(const char* privilege, bool enable, bool* was_enabled = nullptr);

// Holds a privilege on for a scope. The token is the host's: at the scope's end the privilege is
// turned off again only when it was off before.
class ScopedPrivilege {
 public:
  explicit ScopedPrivilege(const char* privilege)
      : privilege_(privilege), enabled_(QwEnablePrivilege(privilege, true, &was_enabled_)) {}
  ScopedPrivilege(const ScopedPrivilege&) = delete;
  ScopedPrivilege& operator=(const ScopedPrivilege&) = delete;
  ~ScopedPrivilege() {
    if (enabled_ && !was_enabled_) QwEnablePrivilege(privilege_, false);
  }

 private:
  const char* privilege_;
  bool was_enabled_ = false;
  bool enabled_;
};
