// The control's registration with the local support agent, as a command target.
#pragma once

#include "cross/util/base/win32.h"

#include <oaidl.h>

#include "cross/util/text/qx_str.h"

// False, with nothing recorded, when the agent's registration object can't be made; what the
// agent answers is not looked at.
bool RegisterWithAgent(const QxStr& key, const QxStr& identity, IDispatch* control);
bool UnregisterFromAgent(const QxStr& key, const QxStr& identity);

// The module's own file.
QxStr GetThisModulePath();
