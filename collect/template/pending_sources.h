// The script host that the template engine runs its VBScript and JScript blocks in.
#pragma once

#include "cross/util/system/win32.h"

#include "cross/util/text/qx_str.h"

// TODO: switch to the script host's QxRunScript once it lands in collect/sources/.
// Runs the text in the engine of that class, giving what the script wrote and its error text.
bool QxRunScript(const CLSID& engine, const QxStr& text, QxStr& output, QxStr& error);
