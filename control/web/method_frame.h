// The rules that every scripted method of the control follows: how long its text arguments may
// be, how they become multibyte text, and how the thread's pending errors become its result.
#pragma once

#include "cross/util/base/win32.h"

#include <oleauto.h>

#include <initializer_list>
#include <vector>

#include "cross/util/com/bstr.h"
#include "cross/util/text/qx_str.h"

// In UTF-16 units, as a BSTR counts them.
inline constexpr std::size_t kMaxArgumentLength = 4096;
inline constexpr std::size_t kMaxPathArgumentLength = 260;
inline constexpr std::size_t kMaxSpecFileArgumentLength = 259;
inline constexpr std::size_t kMaxIdentityLength = 64;

// A text argument of a method, and the length that it may not exceed.
struct Input {
  Input(BSTR text, std::size_t limit = kMaxArgumentLength) : text(text), limit(limit) {}

  BSTR text;
  std::size_t limit;
};

using Inputs = std::initializer_list<Input>;

// The arguments as multibyte text, in their order; a null BSTR is the empty text.
using Args = std::vector<QxStr>;

bool ArgumentsFit(const Inputs& inputs);
Args ConvertArguments(const Inputs& inputs);

// The result policy. With error exceptions on, a success with errors pending becomes S_FALSE when
// they are all informational and E_FAIL otherwise, a failure stays as it is, the errors become
// the thread's COM error information and the list is emptied. With them off, the result only
// says whether errors are pending, and the list stays for GetLastError and GetLastErrorMsg.
HRESULT ZkcMakeResult(HRESULT result, bool error_exceptions);

// For a method's out parameter. The BSTR belongs to the caller.
inline HRESULT ReturnText(BSTR* out, std::string_view text) {
  *out = QxAnsiToBSTR(text).Detach();
  return S_OK;
}
