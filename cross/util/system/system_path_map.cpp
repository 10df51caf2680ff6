#include "cross/util/system/system_path_map.h"

#include "cross/util/base/win32.h"

#include "cross/util/system/environment.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr std::size_t kMaxEntries = kMaxCommandLineArguments;

QxStr GetEnvironment(const char* name) { return QwReadEnvironment(name).value_or(QxStr()); }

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

// Each argument is rewritten as Windows' own reader takes it in, and the line written so that the
// reader takes each back as it now is.
std::optional<QxStr> ReplaceInCommandLine(std::string_view line, std::string_view find,
                                          std::string_view replacement) {
  CommandLineArguments split = QwSplitCommandLine(line, kMaxEntries);
  // The rest of a line that the splitter couldn't hold whole would be lost.
  if (!split.complete) return std::nullopt;
  bool changed = false;
  for (QxStr& argument : split.arguments) {
    if (std::optional<QxStr> replaced = ReplaceInPath(argument, find, replacement)) {
      argument = *replaced;
      changed = true;
    }
  }
  if (!changed) return std::nullopt;
  std::optional<QxStr> result = QwJoinCommandLine(split.arguments);
  if (!result || result->GetLength() > kMaxMappedText) return std::nullopt;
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
