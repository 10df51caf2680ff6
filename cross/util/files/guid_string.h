// A new GUID as text, for names that must never repeat.
#pragma once

#include "cross/util/text/qx_str.h"

// Lower case, with or without its braces; empty when Windows can't make one.
QxStr QwNewGuidString(bool keep_braces);
