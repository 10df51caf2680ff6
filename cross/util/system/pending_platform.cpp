#include "cross/util/system/pending_platform.h"

#include "cross/util/system/dynamic_library.h"

namespace {

constexpr std::size_t kMaxLocation = MAX_PATH - 1;
constexpr std::string_view kUrlPrefixes[] = {"http:", "https:", "ftp:"};
constexpr std::string_view kFilePrefix = "file:";

OSVERSIONINFOA GetVersionInfo() {
  OSVERSIONINFOA info = {};
  info.dwOSVersionInfoSize = sizeof info;
  GetVersionExA(&info);
  return info;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

}  // namespace

bool pending::IsNT() { return GetVersionInfo().dwPlatformId == VER_PLATFORM_WIN32_NT; }

unsigned pending::GetOsVersionCode() {
  const OSVERSIONINFOA info = GetVersionInfo();
  const DWORD major = info.dwMajorVersion;
  const DWORD minor = info.dwMinorVersion;
  if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
    if (major != 4) return 0;
    return minor == 0 ? 1 : minor < 90 ? 2 : 4;
  }
  if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
  if (major < 5) return 3;
  if (major == 5) return minor == 0 ? 5 : minor == 1 ? 6 : minor == 2 ? (IsWow64() ? 6 : 7) : 0;
  if (major == 6 && minor == 0) return 8;
  if (major == 6 && minor == 1) return 9;
  return 100;
}

bool pending::IsWow64() {
  static const auto is_wow64 =
      DynamicLibrary::LoadSystem("kernel32.dll").Find<decltype(IsWow64Process)>("IsWow64Process");
  BOOL wow64 = FALSE;
  return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

QxStr pending::GetMachineName() {
  char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = sizeof name;
  return GetComputerNameA(name, &size) ? QxStr(name) : QxStr();
}

QxStr pending::GetLocationSource(std::string_view location) {
  QxStr text(CutToLength(location, kMaxLocation));
  text.Replace('/', '\\');
  std::string_view rest = text.View();
  const std::size_t colon = rest.find(':');
  if (colon == 1) return QxStr(rest.substr(0, 2));
  const bool protocol = colon != std::string_view::npos;
  if (protocol) rest.remove_prefix(colon + 1);
  if (!rest.starts_with("\\\\")) return {};
  std::size_t end = rest.find('\\', 2);
  // A UNC root holds the share as well as the server.
  if (!protocol && end != std::string_view::npos) end = rest.find('\\', end + 1);
  return QxStr(rest.substr(0, end));
}

bool pending::IsUrl(std::string_view text, bool allow_file) {
  for (const std::string_view prefix : kUrlPrefixes) {
    if (QwStrStartsWith(text, prefix, Case::kIgnore)) return true;
  }
  return allow_file && QwStrStartsWith(text, kFilePrefix, Case::kIgnore);
}

std::vector<QxStr> pending::SplitCommandLine(std::string_view line, std::size_t max_entries) {
  std::vector<QxStr> entries;
  std::size_t at = 0;
  QxStr program;
  if (line.starts_with('"')) {
    const std::size_t close = line.find('"', 1);
    program = line.substr(1, close == std::string_view::npos ? close : close - 1);
    at = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (at < line.size() && !IsBlank(line[at])) ++at;
    program = line.substr(0, at);
  }
  entries.push_back(program);
  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return entries;
    entries.emplace_back();
    if (entries.size() >= max_entries) return entries;
    QxStr& entry = entries.back();
    bool quoted = false;
    while (at < line.size() && (quoted || !IsBlank(line[at]))) {
      std::size_t slashes = 0;
      while (at < line.size() && line[at] == '\\') ++slashes, ++at;
      if (at < line.size() && line[at] == '"') {
        entry += QxStr('\\', static_cast<int>(slashes / 2));
        if (slashes % 2) {
          entry += '"';
        } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
          entry += '"';
          ++at;
        } else {
          quoted = !quoted;
        }
        ++at;
      } else if (slashes) {
        entry += QxStr('\\', static_cast<int>(slashes));
      } else {
        entry += line[at++];
      }
    }
  }
}
