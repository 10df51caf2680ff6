// An owning BSTR, and the conversions of text at the COM boundary.
#pragma once

#include "cross/util/base/win32.h"

#include <ole2.h>

#include <string_view>

#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"

using Bstr = UniqueResource<BSTR, SysFreeString>;

// These throw std::bad_alloc rather than give a null BSTR, which would read as an empty text.
Bstr MakeBstr(std::wstring_view text);
Bstr QxAnsiToBSTR(std::string_view text);

// The text up to its first zero character; empty for a null BSTR.
inline QxStr QxBSTRToAnsi(BSTR text) { return QxStr(text); }
