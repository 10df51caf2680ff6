// A library that imports another by name, as Windows' own libraries do.
#include "cross/util/base/win32.h"

extern "C" __declspec(dllimport) int SearchDependencyMark();

extern "C" __declspec(dllexport) int SearchDependentMark() { return SearchDependencyMark(); }
