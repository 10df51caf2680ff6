// Imported by search_dependent.dll; where the loader found it tells which folder it searched first.
#include "cross/util/base/win32.h"

extern "C" __declspec(dllexport) int SearchDependencyMark() { return 1; }
