#include "cross/util/system/system_path_map.h"

#include "cross/util/system/win32.h"

#include "cross/util/system/os_version.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr std::size_t kMaxEntries = kMaxCommandLineArguments;
// The splitter's capacity without the terminator.
constexpr std::size_t kMaxCommandLine = kMaxCommandLineCharacters - 1;

QxStr GetEnvironment(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return {};
  QxStr value;
  const DWORD length = GetEnvironmentVariableA(name, value.GetBuffer(size), size);
  value.ReleaseBuffer(length < size ? length : 0);
  return value;
}

std::optional<QxStr> ReplaceInPath(std::string_view text, std::string_view find,
                                   std::string_view replacement) {
  const std::size_t start = FindText(text, find, Case::kIgnore);
  if (start == kNotFound) return std::nullopt;
  const std::size_t end = start + find.size();
  const bool starts_path = start == 0 || text[start - 1] == '"' || text[start - 1] == ' ';
  const bool ends_path = end == text.size() || text[end] == '"' || text[end] == '\\';
  if (!starts_path || !ends_path) return std::nullopt;
  if (text.size() - find.size() + replacement.size() > kMaxMappedText) return std::nullopt;
  QxStr result(text.substr(0, start));
  (result += replacement) += text.substr(end);
  return result;
}

std::optional<QxStr> ReplaceInCommandLine(std::string_view line, std::string_view find,
                                          std::string_view replacement) {
  // The splitter's capacity: a longer line would come back cut short.
  if (line.size() > kMaxCommandLine) return std::nullopt;
  std::vector<QxStr> entries = QwSplitCommandLine(line, kMaxEntries).arguments;
  bool changed = false;
  for (QxStr& entry : entries) {
    if (entry.Find(' ') != kNotFound) entry = QxStr::Format("\"%s\"", entry.c_str());
    if (std::optional<QxStr> replaced = ReplaceInPath(entry, find, replacement)) {
      entry = *replaced;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  QxStr result = JoinTexts(entries, " ");
  if (result.GetLength() > kMaxMappedText) return std::nullopt;
  return result;
}

}  // namespace

const SystemPaths& QwGetSystemPaths() {
  static const SystemPaths paths = [] {
    const QxStr windows = GetEnvironment("windir");
    return SystemPaths{QxStr::Format("%s\\%s", windows.c_str(), "system32"),
                       QxStr::Format("%s\\sysnative", windows.c_str())};
  }();
  return paths;
}

std::optional<QxStr> QwRewritePathInCommandLine(std::string_view text, std::string_view find,
                                                std::string_view replacement, PathText kind) {
  if (text.empty() || find.empty() || replacement.empty()) return std::nullopt;
  text = QwStrTrim(text);
  return kind == PathText::kCommandLine ? ReplaceInCommandLine(text, find, replacement)
                                        : ReplaceInPath(text, find, replacement);
}

std::optional<QxStr> QwSysnativeToSystem32(std::string_view text, PathText kind) {
  if (QwHasSysnative()) return std::nullopt;
  const SystemPaths& paths = QwGetSystemPaths();
  return QwRewritePathInCommandLine(text, paths.sysnative, paths.system32, kind);
}

std::optional<QxStr> QwSystem32ToSysnative(std::string_view text, PathText kind) {
  if (!QwHasSysnative()) return std::nullopt;
  const SystemPaths& paths = QwGetSystemPaths();
  return QwRewritePathInCommandLine(text, paths.system32, paths.sysnative, kind);
}
