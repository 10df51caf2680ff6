// The calling thread's XML error code: why the last load or edit of an XML tree failed.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/text/qx_str.h"

inline constexpr DWORD kXmlNoError = 0;
inline constexpr DWORD kXmlOutOfMemory = 1;
inline constexpr DWORD kXmlReadError = 2;
inline constexpr DWORD kXmlParseError = 3;

// 0 on a thread that never set one.
DWORD QwXMLGetError();
void QwXMLSetError(DWORD code);

QxStr QwXMLGetErrorString(DWORD code);
