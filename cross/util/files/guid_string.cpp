#include "cross/util/files/guid_string.h"

#include "cross/util/base/win32.h"

#include <objbase.h>

namespace {

constexpr int kGuidTextSize = 39;  // "{" 36 characters "}" and the terminator.

}  // namespace

QxStr QwNewGuidString(bool keep_braces) {
  GUID guid;
  wchar_t text[kGuidTextSize];
  if (FAILED(CoCreateGuid(&guid)) || !StringFromGUID2(guid, text, kGuidTextSize)) return {};
  QxStr result(text);
  result.MakeLower();
  return keep_braces ? result : result.Slice(1, result.GetLength() - 1);
}
