// The registry's 32- and 64-bit views. A key path may name its view with a prefix, such as
// "__%%REG_VIEW_64%%SOFTWARE\Maker". Results are Win32 codes.
#pragma once

#include "cross/util/base/win32.h"

#include <string>
#include <string_view>

enum class QwRegView { kDefault = 0, k64 = 1, k32 = 2, kNative = 3 };

bool QwRegIsWow64();

// Adds the view's bit to an access mask that names no view yet. Outside WOW64 there is no 64-bit
// view, which gives ERROR_INVALID_PARAMETER.
LSTATUS QwRegApplyView(REGSAM& access, QwRegView view, bool wow64 = QwRegIsWow64());
// Under WOW64 these add the 64-bit and the 32-bit view's bit: this 32-bit build never picks the
// 64-bit view unless asked to.
inline void QwRegApplyNativeView(REGSAM& access) { QwRegApplyView(access, QwRegView::kNative); }
inline void QwRegApplyDefaultView(REGSAM& access) { QwRegApplyView(access, QwRegView::kDefault); }

// The path without its view prefix, which goes into `view`. A prefix counts only while neither
// the mask nor `view` names a view.
std::wstring QwRegStripViewPrefix(std::wstring_view path, REGSAM access, QwRegView& view);

// A path of more than 511 characters, once its prefix is gone, is refused with
// ERROR_FILENAME_EXCED_RANGE, so that no key is ever reached by a cut path.
LSTATUS QwRegOpenKeyExW(HKEY root, std::wstring_view path, REGSAM access, HKEY* key,
                        QwRegView view = QwRegView::kDefault);
LSTATUS QwRegCreateKeyExW(HKEY root, std::wstring_view path, REGSAM access, HKEY* key,
                          QwRegView view = QwRegView::kDefault, DWORD* disposition = nullptr,
                          DWORD options = REG_OPTION_NON_VOLATILE);
// Older Windows cannot delete in another view, and deletes in its only one.
LSTATUS QwRegDeleteKeyExW(HKEY root, std::wstring_view path, REGSAM access, QwRegView view);

// These convert the path with the ANSI code page. RegKey wraps the first two.
LSTATUS QwRegOpenKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key,
                       QwRegView view = QwRegView::kDefault);
LSTATUS QwRegCreateKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key,
                         QwRegView view = QwRegView::kDefault, DWORD* disposition = nullptr,
                         DWORD options = REG_OPTION_NON_VOLATILE);
LSTATUS QwRegDeleteKeyEx(HKEY root, std::string_view path, REGSAM access, QwRegView view);
inline LSTATUS QwRegDeleteKey(HKEY root, std::string_view path,
                              QwRegView view = QwRegView::kDefault) {
  return QwRegDeleteKeyEx(root, path, 0, view);
}
