#include "cross/util/config/reg_view.h"

#include <utility>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/converted_text.h"

namespace {

constexpr REGSAM kViewBits = KEY_WOW64_32KEY | KEY_WOW64_64KEY;
constexpr std::size_t kMaxKeyPathLength = 511;
constexpr std::wstring_view kAnyViewPrefix = L"__%%REG_VIEW_";

constexpr std::pair<std::wstring_view, QwRegView> kViewPrefixes[] = {
    {L"__%%REG_VIEW_DEFAULT%%", QwRegView::kDefault},
    {L"__%%REG_VIEW_64%%", QwRegView::k64},
    {L"__%%REG_VIEW_32%%", QwRegView::k32},
    {L"__%%REG_VIEW_NATIVE%%", QwRegView::kNative},
};

// Hands `call` the path and the access mask as Windows wants them.
LSTATUS InView(HKEY root, std::wstring_view path, REGSAM access, QwRegView view, const auto& call) {
  if (!root) return ERROR_INVALID_HANDLE;
  const std::wstring bare = QwRegStripViewPrefix(path, access, view);
  if (bare.size() > kMaxKeyPathLength) return ERROR_FILENAME_EXCED_RANGE;
  const LSTATUS status = QwRegApplyView(access, view);
  return status == ERROR_SUCCESS ? call(bare.c_str(), access) : status;
}

}  // namespace

bool QwRegIsWow64() { return CachedOsVersion().wow64; }

LSTATUS QwRegApplyView(REGSAM& access, QwRegView view, bool wow64) {
  if (access & kViewBits) return ERROR_SUCCESS;
  switch (view) {
    case QwRegView::kDefault: access |= wow64 ? KEY_WOW64_32KEY : 0; return ERROR_SUCCESS;
    case QwRegView::k32: access |= KEY_WOW64_32KEY; return ERROR_SUCCESS;
    case QwRegView::k64:
      if (!wow64) break;
      [[fallthrough]];
    case QwRegView::kNative: access |= wow64 ? KEY_WOW64_64KEY : 0; return ERROR_SUCCESS;
  }
  return ERROR_INVALID_PARAMETER;
}

std::wstring QwRegStripViewPrefix(std::wstring_view path, REGSAM access, QwRegView& view) {
  std::wstring bare(path);
  if ((access & kViewBits) || view != QwRegView::kDefault) return bare;
  if (bare.find(kAnyViewPrefix) == std::wstring::npos) return bare;
  for (const auto& [prefix, prefix_view] : kViewPrefixes) {
    if (const std::size_t found = bare.rfind(prefix); found != std::wstring::npos) {
      view = prefix_view;
      return bare.erase(found, prefix.size());
    }
  }
  return bare;
}

LSTATUS QwRegOpenKeyExW(HKEY root, std::wstring_view path, REGSAM access, HKEY* key,
                        QwRegView view) {
  if (root && !key) return ERROR_INVALID_PARAMETER;
  return InView(root, path, access, view, [&](const wchar_t* bare, REGSAM mask) -> LSTATUS {
    return RegOpenKeyExW(root, bare, 0, mask, key);
  });
}

LSTATUS QwRegCreateKeyExW(HKEY root, std::wstring_view path, REGSAM access, HKEY* key,
                          QwRegView view, DWORD* disposition, DWORD options) {
  if (root && !key) return ERROR_INVALID_PARAMETER;
  return InView(root, path, access, view, [&](const wchar_t* bare, REGSAM mask) -> LSTATUS {
    return RegCreateKeyExW(root, bare, 0, nullptr, options, mask, nullptr, key, disposition);
  });
}

LSTATUS QwRegDeleteKeyExW(HKEY root, std::wstring_view path, REGSAM access, QwRegView view) {
  static const auto delete_in_view = [] {
    // Advapi32 stays loaded for the process's life, so the address outlives this handle.
    const DynamicLibrary advapi = DynamicLibrary::LoadSystem("Advapi32.dll");
    return advapi.Find<decltype(RegDeleteKeyExW)>("RegDeleteKeyExW");
  }();
  return InView(root, path, access, view, [&](const wchar_t* bare, REGSAM mask) {
    return delete_in_view ? delete_in_view(root, bare, mask, 0) : RegDeleteKeyW(root, bare);
  });
}

LSTATUS QwRegOpenKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key, QwRegView view) {
  return QwRegOpenKeyExW(root, QwConvertedText::WideFromAnsi(path), access, key, view);
}

LSTATUS QwRegCreateKeyEx(HKEY root, std::string_view path, REGSAM access, HKEY* key, QwRegView view,
                         DWORD* disposition, DWORD options) {
  return QwRegCreateKeyExW(root, QwConvertedText::WideFromAnsi(path), access, key, view,
                           disposition, options);
}

LSTATUS QwRegDeleteKeyEx(HKEY root, std::string_view path, REGSAM access, QwRegView view) {
  return QwRegDeleteKeyExW(root, QwConvertedText::WideFromAnsi(path), access, view);
}
