// The string table, searched through a list of modules so that a language satellite comes first.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/text/qx_str.h"

// For start-up only: the list is read without a lock.
void QwAddResourceModule(HMODULE module);

// From `module`, or when that is null from the first listed module that has the entry; with no
// module listed, from the process's own. Empty when there is none.
QxStr QwLoadString(HMODULE module, UINT id);
