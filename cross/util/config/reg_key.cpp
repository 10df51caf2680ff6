#include "cross/util/config/reg_key.h"

#include <algorithm>

namespace {

constexpr DWORD kTypicalSize = 512;
// The registry's longest name, in double-byte characters.
constexpr DWORD kMaxNameSize = 2 * 16384;

std::vector<QxStr> EnumerateNames(const auto& get_name) {
  std::vector<QxStr> names;
  std::vector<char> buffer(kTypicalSize);
  for (;;) {
    DWORD length = buffer.size();
    const LSTATUS status = get_name(names.size(), buffer.data(), &length);
    if (status == ERROR_SUCCESS) {
      names.emplace_back(buffer.data());
    } else if (status == ERROR_MORE_DATA && buffer.size() < kMaxNameSize) {
      buffer.resize(buffer.size() * 2);
    } else {
      return names;
    }
  }
}

}  // namespace

QxStr RegValue::ToText() const {
  const std::string_view text = AsText(data);
  return text.substr(0, text.find('\0'));
}

DWORD RegValue::ToDword() const {
  DWORD number = 0;
  std::copy_n(data.begin(), std::min(data.size(), sizeof number), reinterpret_cast<BYTE*>(&number));
  return number;
}

RegKey RegKey::Open(HKEY root, std::string_view path, REGSAM access, QwRegView view) {
  RegKey key;
  key.status_ = QwRegOpenKeyEx(root, path, access, key.key_.Put(), view);
  return key;
}

RegKey RegKey::Create(HKEY root, std::string_view path, REGSAM access, QwRegView view) {
  RegKey key;
  key.status_ = QwRegCreateKeyEx(root, path, access, key.key_.Put(), view);
  return key;
}

RegKey RegKey::Failed(LSTATUS status) {
  RegKey key;
  key.status_ = status;
  return key;
}

LSTATUS RegKey::Query(const QxStr& name, RegValue& value, std::size_t max_size) const {
  if (!key_) return status_;
  // A loop, because the value may grow between two calls.
  for (DWORD capacity = kTypicalSize;;) {
    value.data.resize(capacity);
    DWORD size = capacity;
    const LSTATUS status =
        RegQueryValueExA(Get(), name.c_str(), nullptr, &value.type, value.data.data(), &size);
    if (status == ERROR_MORE_DATA && capacity < max_size) {
      capacity = std::max(size, capacity * 2);
      continue;
    }
    const bool too_large = status == ERROR_SUCCESS && size > max_size;
    value.data.resize(status == ERROR_SUCCESS && !too_large ? size : 0);
    return too_large ? ERROR_MORE_DATA : status;
  }
}

std::optional<RegValue> RegKey::Read(const QxStr& name, std::size_t max_size) const {
  RegValue value;
  if (Query(name, value, max_size) != ERROR_SUCCESS) return std::nullopt;
  return value;
}

std::optional<QxStr> RegKey::ReadString(const QxStr& name, std::size_t max_size) const {
  const std::optional<RegValue> value = Read(name, max_size);
  if (!value || !value->IsText()) return std::nullopt;
  return value->ToText();
}

std::optional<DWORD> RegKey::ReadDword(const QxStr& name) const {
  const std::optional<RegValue> value = Read(name, sizeof(DWORD));
  if (!value || value->type != REG_DWORD) return std::nullopt;
  return value->ToDword();
}

LSTATUS RegKey::Write(const QxStr& name, DWORD type, ByteView data) const {
  if (!key_) return status_;
  // Windows looks at the byte after a text that comes without its terminator.
  Bytes terminated(data.begin(), data.end());
  terminated.push_back(0);
  return RegSetValueExA(Get(), name.c_str(), 0, type, terminated.data(), data.size());
}

LSTATUS RegKey::WriteString(const QxStr& name, const QxStr& text, DWORD type) const {
  return Write(name, type, AsBytes({text.c_str(), text.GetLength() + 1}));
}

LSTATUS RegKey::WriteDword(const QxStr& name, DWORD number) const {
  return Write(name, REG_DWORD, {reinterpret_cast<const BYTE*>(&number), sizeof number});
}

LSTATUS RegKey::DeleteValue(const QxStr& name) const {
  return key_ ? RegDeleteValueA(Get(), name.c_str()) : status_;
}

std::vector<QxStr> RegKey::GetSubkeyNames() const {
  return EnumerateNames([&](DWORD index, char* name, DWORD* length) {
    return RegEnumKeyExA(Get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

std::vector<QxStr> RegKey::GetValueNames() const {
  return EnumerateNames([&](DWORD index, char* name, DWORD* length) {
    return RegEnumValueA(Get(), index, name, length, nullptr, nullptr, nullptr, nullptr);
  });
}

LSTATUS DeleteRegTree(HKEY root, std::string_view path, QwRegView view) {
  // An empty path would name the root itself.
  if (path.empty()) return ERROR_INVALID_PARAMETER;
  if (const RegKey key = RegKey::Open(root, path, KEY_READ, view)) {
    for (const QxStr& name : key.GetSubkeyNames()) {
      const LSTATUS status = DeleteRegTree(root, QxStr(path) + '\\' + name, view);
      if (status != ERROR_SUCCESS) return status;
    }
  }
  return QwRegDeleteKey(root, path, view);
}
