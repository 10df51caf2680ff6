// What happens when an allocation fails.
#pragma once

#include "cross/util/base/win32.h"

inline int QxMessageBox(HWND owner, const char* text, const char* caption, UINT style) {
  return MessageBoxA(owner, text, caption, style);
}

// Makes QxOutOfMemoryHandler the allocation-failure handler, with the prompt's texts loaded now
// from the resource modules, which must be listed by then: before that, they would come from the
// host's program. The C++ runtime is linked into this module, so the host's own handler is
// untouched.
void InstallOutOfMemoryHandler();

// Offers Retry, on which it returns and the allocation is tried again; Cancel ends the process.
void QxOutOfMemoryHandler();
