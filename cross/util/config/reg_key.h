// An open registry key. Nothing here records errors: callers decide what a missing value means.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/base/bytes.h"
#include "cross/util/base/handle.h"
#include "cross/util/config/reg_view.h"
#include "cross/util/text/qx_str.h"

struct RegValue {
  bool IsText() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
  // The data up to its first zero byte or its end, whatever the type.
  QxStr ToText() const;
  // The first four bytes, of which missing ones count as zero, whatever the type.
  DWORD ToDword() const;

  DWORD type = REG_NONE;
  Bytes data;
};

class RegKey {
 public:
  static constexpr std::size_t kAnySize = kNotFound;

  RegKey() = default;
  static RegKey Open(HKEY root, std::string_view path, REGSAM access,
                     QwRegView view = QwRegView::kDefault);
  static RegKey Create(HKEY root, std::string_view path, REGSAM access,
                       QwRegView view = QwRegView::kDefault);
  static RegKey Failed(LSTATUS status);

  explicit operator bool() const { return static_cast<bool>(key_); }
  HKEY Get() const { return key_.Get(); }
  // Why the key is not open. Every operation on such a key fails with this code.
  LSTATUS GetStatus() const { return status_; }

  // An empty name is the default value. Data of more than `max_size` bytes is ERROR_MORE_DATA.
  LSTATUS Query(const QxStr& name, RegValue& value, std::size_t max_size = kAnySize) const;
  std::optional<RegValue> Read(const QxStr& name, std::size_t max_size = kAnySize) const;
  // None for a value of another type. REG_EXPAND_SZ comes unexpanded.
  std::optional<QxStr> ReadString(const QxStr& name, std::size_t max_size = kAnySize) const;
  std::optional<DWORD> ReadDword(const QxStr& name) const;

  LSTATUS Write(const QxStr& name, DWORD type, ByteView data) const;
  LSTATUS WriteString(const QxStr& name, const QxStr& text, DWORD type = REG_SZ) const;
  LSTATUS WriteDword(const QxStr& name, DWORD number) const;
  LSTATUS DeleteValue(const QxStr& name) const;

  // In the registry's own order, however long the names are.
  std::vector<QxStr> GetSubkeyNames() const;
  std::vector<QxStr> GetValueNames() const;

 private:
  UniqueResource<HKEY, RegCloseKey> key_;
  LSTATUS status_ = ERROR_INVALID_HANDLE;
};

// Deletes a key with everything below it.
LSTATUS DeleteRegTree(HKEY root, std::string_view path, QwRegView view = QwRegView::kDefault);
