#include "cross/util/com/bstr.h"

#include <new>

#include "cross/util/text/converted_text.h"

Bstr MakeBstr(std::wstring_view text) {
  Bstr result(SysAllocStringLen(text.data(), text.size()));
  if (!result) throw std::bad_alloc();
  return result;
}

Bstr QxAnsiToBSTR(std::string_view text) { return MakeBstr(QwConvertedText::WideFromAnsi(text)); }
