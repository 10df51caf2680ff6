// What the DLL reads from the provider settings when its first control is asked for: the trace's
// masks and the language satellite, whose string table comes before the module's own.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/diagnostics/trace.h"
#include "cross/util/text/qx_str.h"

// The machine settings "TraceMask" and "LevelMask" of the section "General", where they are
// REG_DWORD values; the defaults where not.
QxTrace::Options QwReadTraceSettings();

// "Intl\" + the language id, the user's when it has one, else the system's.
QxStr QwGetSatelliteSection(LANGID user_language, LANGID system_language);

// Maps the satellite that the setting of the user's language names after the module's file name
// (else the section's default value) as a resource-only image, and lists it, then the module, as
// resource modules. Null when there is no satellite. It loads a DLL: never under the loader lock.
HMODULE QwLoadSatelliteDll(HMODULE module);

// The start-up of a module whose texts the system shows: the trace's settings, the satellite and
// the module as resource modules, and then the out-of-memory handler, whose prompt is loaded from
// them. Loads a DLL: never under the loader lock.
void QwStartModule(HMODULE module);
