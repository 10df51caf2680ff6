#include "transport/credentials/account_store.h"

#include <openssl/crypto.h>

#include <mutex>

#include "cross/util/config/settings.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/multibyte.h"
#include "transport/credentials/stored_secret.h"

namespace {

constexpr char kDefaultSection[] = "General";
// An account's plain text went into a buffer of this size, and so its ciphertext can be no longer.
constexpr std::size_t kMaxAccountPlainText = MAX_PATH;

QxStr CutAccountText(std::string_view text) { return QxStr(CutToLength(text, kMaxAccountText)); }

}  // namespace

bool QxReadBinarySettings(const QxStr& section, const QxStr& subkey, QxBinarySettings& values) {
  const QxStr path = (section.IsEmpty() ? QxStr(kDefaultSection) : section) + '\\' + subkey;
  if (path.GetLength() > MAX_PATH) return false;
  RegKey key;
  if (QwOpenUserSettingsKey(key, KEY_READ, path) != ERROR_SUCCESS) return false;
  for (const QxStr& name : key.GetValueNames()) {
    if (name.GetLength() > kMaxAccountText) continue;
    // One value too large to read is no reason to lose the others.
    std::optional<RegValue> value = key.Read(name, kMaxBinarySetting);
    if (value && value->type == REG_BINARY) values.emplace(name, std::move(value->data));
  }
  return true;
}

std::optional<QxAccount> QxDecodeAccount(ByteView data) {
  std::optional<Bytes> plain = QwDesCbcDecrypt(data, kMaxAccountPlainText, QwGetStoredSecretKey());
  if (!plain) return std::nullopt;
  std::string_view text = AsText(*plain);
  text = text.substr(0, text.find('\0'));
  QxAccount account;
  const std::size_t line_feed = text.find('\n');
  if (line_feed != kNotFound) {
    account.user = CutAccountText(text.substr(0, line_feed));
    account.password = CutAccountText(text.substr(line_feed + 1));
  }
  OPENSSL_cleanse(plain->data(), plain->size());
  return account;
}

QxStr QxAccountKeyFromUrl(std::string_view url) {
  const LocationParts parts = QwSplitLocation(QwWithoutUrlUserInfo(url));
  QxStr key = parts.protocol + parts.source;
  key.TrimRight('\\').TrimRight('/');
  return CutAccountText(key);
}

bool QxAccountStore::Load(const QxStr& section) {
  const std::scoped_lock guard(load_lock_);
  QxBinarySettings values;
  QxReadBinarySettings(section, kAccountsSubkey, values);
  for (const auto& [name, data] : values) {
    // An account that doesn't decipher is skipped.
    if (std::optional<QxAccount> account = QxDecodeAccount(data)) {
      accounts_.emplace(name, std::move(*account));
    }
  }
  loaded_ = true;
  return true;
}

std::optional<QxAccount> QxAccountStore::Find(std::string_view url) {
  if (!loaded_) {
    const std::scoped_lock guard(load_lock_);
    if (!loaded_) Load(kAccountsSection);
  }
  const auto found = accounts_.find(QxAccountKeyFromUrl(url));
  if (found == accounts_.end()) return std::nullopt;
  return found->second;
}

QxAccountStore& QxGetAccountStore() {
  static QxAccountStore store;
  return store;
}
