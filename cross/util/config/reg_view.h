// The registry's 32- and 64-bit views. A key path may name its view with a prefix, such as
// "__%%REG_VIEW_64%%SOFTWARE\Maker". Results are Win32 codes.
#pragma once

#include "cross/util/system/win32.h"

#include <string>
#include <string_view>

enum class QwRegView { kDefault = 0, k64 = 1, k32 = 2, kNative = 3 };

bool QwRegIsWow64();

// Adds the view's bit to an access mask that names no view yet. Outside WOW64 there is no 64-bit
// view, which gives ERROR_INVALID_PARAMETER.
LSTATUS QwRegApplyView(REGSAM& access, QwRegView view, bool wow64 = QwRegIsWow64());

// The path without its view prefix, which goes into `view`. A prefix counts only while neither
// the mask nor `view` names a view.
std::wstring QwRegStripViewPrefix(std::wstring_view path, REGSAM access, QwRegView& view);

// A path of more than 511 characters gives ERROR_FILENAME_EXCED_RANGE. RegKey wraps the first two.
LSTATUS QwRegOpenKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key,
                       QwRegView view = QwRegView::kDefault);
LSTATUS QwRegCreateKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key,
                         QwRegView view = QwRegView::kDefault, DWORD* disposition = nullptr);
LSTATUS QwRegDeleteKeyEx(HKEY root, std::string_view path, REGSAM access, QwRegView view);
inline LSTATUS QwRegDeleteKey(HKEY root, std::string_view path,
                              QwRegView view = QwRegView::kDefault) {
  return QwRegDeleteKeyEx(root, path, 0, view);
}
