#include "transport/credentials/stored_secret.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/hex.h"

namespace {

constexpr std::size_t kBlockDigits = 2 * kDesBlockSize;

DesBlock ReadBlockSetting(const char* name, const DesBlock& fallback) {
  QxStr text;
  if (QwGetMachineSettingsString(kStoredSecretSection, name, text) != ERROR_SUCCESS ||
      text.GetLength() != kBlockDigits || !IsHexText(text)) {
    return fallback;
  }
  const Bytes bytes = QwHexToBytes(text).value_or(Bytes(kDesBlockSize));
  DesBlock block;
  std::copy_n(bytes.begin(), kDesBlockSize, block.begin());
  return block;
}

bool FailDecrypt(QxStr& plain) {
  plain.Empty();
  QxRaiseError(kErrDecrypt);
  return false;
}

}  // namespace

QxDesKey QwGetStoredSecretKey() {
  return {ReadBlockSetting(kStoredSecretKeyValue, kDefaultStoredSecretKey.key),
          ReadBlockSetting(kStoredSecretVectorValue, kDefaultStoredSecretKey.iv)};
}

bool QwDecodeStoredSecret(const QxStr& stored, QxStr& plain, bool force) {
  if (!force) {
    plain = stored;
    return true;
  }
  // The hex reader takes any other character for 0, which would decipher into garbage.
  std::optional<Bytes> cipher = IsHexText(stored) ? QwHexToBytes(stored) : std::nullopt;
  if (!cipher) return FailDecrypt(plain);
  std::optional<Bytes> bytes = QwDesCbcDecrypt(*cipher, stored.GetLength(), QwGetStoredSecretKey());
  if (!bytes) return FailDecrypt(plain);
  const std::string_view text = AsText(*bytes);
  plain = text.substr(0, text.find('\0'));
  OPENSSL_cleanse(bytes->data(), bytes->size());
  return true;
}
