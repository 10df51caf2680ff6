#include "cross/util/files/interim.h"

#include "cross/util/config/reg_key.h"
#include "cross/util/files/path.h"
#include "cross/util/system/bytes.h"
#include "cross/util/system/handle.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/per_thread.h"

namespace files_interim {
namespace {

constexpr char kSettingsKey[] = "SOFTWARE\\Vantrell\\ProviderList\\default";

struct Context {
  QxStr temp_root;
  HKEY user_root = HKEY_CURRENT_USER;
};

Context& GetContext() {
  static PerThread<Context> contexts;
  return contexts.Get();
}

RegKey OpenSettings(const QxStr& section) {
  QxStr path = kSettingsKey;
  if (!section.IsEmpty()) path += "\\" + section;
  return RegKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
}

}  // namespace

QxStr GetTempRootValue() { return GetContext().temp_root; }
void SetTempRootValue(const QxStr& root) { GetContext().temp_root = root; }

HKEY GetUserRoot() { return GetContext().user_root; }
void SetUserRoot(HKEY root) { GetContext().user_root = root; }

std::optional<DWORD> ReadMachineSettingDword(const QxStr& section, const QxStr& name) {
  return OpenSettings(section).ReadDword(name);
}

std::optional<QxStr> ReadMachineSettingString(const QxStr& section, const QxStr& name,
                                              std::size_t max_length) {
  return OpenSettings(section).ReadString(name, max_length + 1);
}

std::optional<QxStr> GetProgramRoot() {
  const std::optional<QxStr> root =
      ReadMachineSettingString("InstallPaths", "ProgramRoot", kPathCapacity);
  if (!root) return std::nullopt;
  return QwPathAddBackslash(*root);
}

QxStr SysnativeToSystem32(const QxStr& path) {
  if (QwHasSysnative()) return path;
  char windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return path;
  const QxStr sysnative = QwPathAddBackslash(windows) + "Sysnative";
  if (!QwStrStartsWith(path, sysnative, Case::kIgnore)) return path;
  return QwPathAddBackslash(windows) + "System32" + path.View().substr(sysnative.GetLength());
}

bool IsValidPeImage(const QxStr& path) {
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                      nullptr));
  if (!file) return false;
  Bytes head(4096);
  DWORD read = 0;
  if (!ReadFile(file.Get(), head.data(), head.size(), &read, nullptr)) return false;
  head.resize(read);
  const ByteReader reader(head);
  const std::optional<WORD> magic = reader.Read<WORD>(0);
  const std::optional<LONG> header = reader.Read<LONG>(offsetof(IMAGE_DOS_HEADER, e_lfanew));
  if (magic != IMAGE_DOS_SIGNATURE || !header || *header < 0) return false;
  return reader.Read<DWORD>(*header) == IMAGE_NT_SIGNATURE;
}

}  // namespace files_interim
