#include "control/registry/registry_methods.h"

#include <cstring>

#include "collect/machine/client_base.h"
#include "collect/sources/registry_calls.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/machine_id.h"
#include "cross/util/repair/repair_requests.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kProductKey[] = "Software\\Vantrell\\";
constexpr REGSAM kReadWrite = KEY_READ | KEY_WRITE;
// Three characters a byte within 4096, with room for the end.
constexpr std::size_t kMaxDumpBytes = 1364;
constexpr char kCommanderMutex[] = "__QxCommander__";

using UniqueKey = UniqueResource<HKEY, RegCloseKey>;

std::string_view WithoutLeading(std::string_view key, std::string_view characters) {
  for (const char ch : characters) key = QwStrTrimLeft(key, ch);
  return key;
}

// Product keys lose their leading "\" and then "/"; other keys only the "\".
QxStr ProductKey(const QxStr& key) { return kProductKey + QxStr(WithoutLeading(key, "\\/")); }
QxStr AnyKey(const QxStr& key) { return QxStr(WithoutLeading(key, "\\")); }

std::optional<RegValue> ReadValue(HKEY root, const QxStr& path, const QxStr& name) {
  const RegKey key = RegKey::Open(root, path, KEY_READ);
  return key ? key.Read(name) : std::nullopt;
}

bool IsCommandHostRunning() {
  const UniqueHandle mutex(CreateMutexA(nullptr, TRUE, kCommanderMutex));
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED;
}

}  // namespace

std::optional<HKEY> ParseRegistryRoot(const QxStr& root) {
  if (root == "HKLM") return HKEY_LOCAL_MACHINE;
  if (root == "HKCU") return HKEY_CURRENT_USER;
  QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, root);
  return std::nullopt;
}

std::optional<QxStr> QxGetProductRegValue(HKEY root, const QxStr& key, const QxStr& name) {
  const std::optional<RegValue> value = ReadValue(root, ProductKey(key), name);
  if (!value) return std::nullopt;
  return QxStr(AsText(value->data).substr(0, AsText(value->data).find('\0')));
}

bool QxSetProductRegValue(HKEY root, const QxStr& root_name, const QxStr& key, const QxStr& name,
                          const QxStr& data) {
  const QxStr path = ProductKey(key);
  const RegKey opened = RegKey::Create(root, path, kReadWrite);
  if (!opened) {
    QxRaiseMessage(IDS_OPEN_REG_KEY_FAILED, root_name, path);
    return false;
  }
  if (opened.WriteString(name, data) == ERROR_SUCCESS) return true;
  QxRaiseMessage(IDS_SET_REG_VALUE_FAILED, root_name, path, name);
  return false;
}

std::optional<QxStr> QxGetRegValueText(HKEY root, const QxStr& key, const QxStr& name) {
  const std::optional<RegValue> value = ReadValue(root, QxStr(WithoutLeading(key, "\\/")), name);
  if (!value) return std::nullopt;
  return QxFormatRegValue(value->type, value->data);
}

QxStr QxFormatRegValue(DWORD type, ByteView data) {
  const std::string_view bytes = AsText(data);
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: return QxStr(bytes.substr(0, bytes.find('\0')));
    case REG_MULTI_SZ: {
      std::string_view strings = bytes.substr(0, bytes.find(std::string_view("\0\0", 2)));
      QxStr text(strings);
      text.Replace('\0', '\n');
      return text;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      DWORD number = 0;
      std::memcpy(&number, data.data(), std::min(data.size(), sizeof number));
      return QxStr::Format("%lu", number);
    }
    default: {
      QxStr dump;
      for (const std::uint8_t byte : data.first(std::min(data.size(), kMaxDumpBytes))) {
        dump += QxStr::Format("%2.2X ", byte);
      }
      return dump;
    }
  }
}

bool QxSetRegValueTyped(HKEY root, const QxStr& root_name, const QxStr& key, const QxStr& name,
                        DWORD type, const QxStr& data) {
  const QxStr path = AnyKey(key);
  const DWORD number = static_cast<DWORD>(ParseLong(data));
  const ByteView bytes =
      type == REG_DWORD
          ? ByteView(reinterpret_cast<const std::uint8_t*>(&number), sizeof number)
          : ByteView(reinterpret_cast<const std::uint8_t*>(data.c_str()), data.GetLength() + 1);
  // The calls that Windows may refuse go through their table, where a test can refuse them.
  const RegistryCalls& calls = QxRegistryCalls();
  UniqueKey opened;
  LSTATUS status = calls.create_key(root, path, kReadWrite, opened.Put(), QwRegView::kDefault);
  if (status == ERROR_SUCCESS) {
    status = calls.set_value(opened.Get(), name.c_str(), 0, type, bytes.data(),
                             static_cast<DWORD>(bytes.size()));
  }
  if (status == ERROR_SUCCESS) return true;
  if (status == ERROR_ACCESS_DENIED &&
      QwRepairRegistryRequest(QwRepairCommand::kSetRegistry, QwRepairRegistryTarget::kValue, root,
                              path, name, type, bytes)) {
    return true;
  }
  QxRaiseMessage(IDS_SET_REG_VALUE_FAILED, root_name, path, name);
  return false;
}

bool QxRegistryDelete(HKEY root, const QxStr& key, const QxStr& name) {
  const QxStr path = AnyKey(key);
  const RegistryCalls& calls = QxRegistryCalls();
  if (!name.IsEmpty()) {
    UniqueKey opened;
    LSTATUS status = calls.open_key(root, path, KEY_WRITE, opened.Put(), QwRegView::kDefault);
    if (status == ERROR_SUCCESS) status = calls.delete_value(opened.Get(), name.c_str());
    return status == ERROR_SUCCESS ||
           (status == ERROR_ACCESS_DENIED &&
            QwRepairRegistryRequest(QwRepairCommand::kDeleteRegistry,
                                    QwRepairRegistryTarget::kValue, root, path, name, 0, {}));
  }
  if (path.IsEmpty()) return false;
  const LSTATUS status = calls.delete_key(root, path, QwRegView::kDefault);
  return status == ERROR_SUCCESS ||
         (status == ERROR_ACCESS_DENIED &&
          QwRepairRegistryRequest(QwRepairCommand::kDeleteRegistry, QwRepairRegistryTarget::kKey,
                                  root, path, "", 0, {}));
}

QxStr QxGetAgentInfo(const QxStr& section, const QxStr& name) {
  if (section == "info" && name == "oldmacid") {
    return ZkcReadMacId(false, MacIdName::kPlain).value_or("");
  }
  QxClientBase client;
  client.Refresh();
  QxKVListMap info;
  client.GetClientInfo(info);
  if (section.IsEmpty()) {
    std::vector<QxStr> names;
    for (const auto& [key, list] : info) names.push_back(key);
    return JoinTexts(names, ",");
  }
  if (section.CompareNoCase("dynamics") == 0) {
    if (name.CompareNoCase("isResident") != 0) return {};
    const std::optional<long> mode =
        info.contains("extension") ? info["extension"].GetLong("mode") : std::nullopt;
    return IsCommandHostRunning() && mode.value_or(0) > 0 ? "true" : "false";
  }
  const auto found = info.find(section);
  if (found == info.end()) return {};
  if (name.IsEmpty()) {
    std::vector<QxStr> keys;
    for (const auto& [key, value] : found->second) keys.push_back(key);
    return JoinTexts(keys, ",");
  }
  if (const std::optional<QxStr> value = found->second.GetValue(name)) return *value;
  QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, section);
  return {};
}
