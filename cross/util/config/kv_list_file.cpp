#include "cross/util/config/kv_list_file.h"

#include "cross/util/system/win32.h"

#include "cross/util/system/handle.h"
#include "cross/util/text/converted_text.h"

namespace pending {
namespace {

constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

}  // namespace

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
