#include "cross/util/config/pending.h"

#include "cross/util/system/win32.h"

#include <objbase.h>

#include "cross/util/system/handle.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/string_util.h"

namespace pending {
namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";
constexpr std::size_t kGuidTextLength = 39;

}  // namespace

QxStr QwPathAddBackslash(std::string_view path) {
  QxStr with = path;
  if (!path.ends_with('\\')) with += '\\';
  return with;
}

bool HasSysnative() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  // Windows XP and its 64-bit edition have no "Sysnative" alias.
  const bool xp = version.dwMajorVersion == 5 && version.dwMinorVersion >= 1;
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 && !xp;
}

QxStr QwNewGuidString(bool keep_braces) {
  GUID guid;
  wchar_t text[kGuidTextLength];
  if (FAILED(CoCreateGuid(&guid)) || !StringFromGUID2(guid, text, kGuidTextLength)) return {};
  QxStr lower = QwConvertedText::AnsiFromWide(text).MakeLower();
  return keep_braces ? lower : lower.Slice(1, lower.GetLength() - 1);
}

bool QwDirectoryExists(std::string_view path) {
  const DWORD attributes = GetFileAttributesA(QxStr(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool QwCreateDirectoryPath(const QxStr& path) {
  for (std::size_t slash = FindChar(path, '\\'); slash != kNotFound;
       slash = FindChar(path, '\\', slash + 1)) {
    if (slash > 0 && path[slash - 1] != ':')
      CreateDirectoryA(path.Slice(0, slash).c_str(), nullptr);
  }
  CreateDirectoryA(path.c_str(), nullptr);
  return QwDirectoryExists(path);
}

std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path) {
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return std::nullopt;
  std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.data(), bytes.size(), &read, nullptr)) return std::nullopt;
  bytes.resize(read);
  QxStr text = bytes;
  if (bytes.starts_with(kUtf8Mark)) {
    text = QwConvertedText::AnsiFromUtf8(std::string_view(bytes).substr(sizeof kUtf8Mark - 1));
  }
  QxStream stream(text);
  QxKVListMap sections;
  sections.Read(stream);
  return sections;
}

}  // namespace pending
