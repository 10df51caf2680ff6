#include "cross/util/codec/aes_cipher.h"

#include "cross/util/base/win32.h"

#include <algorithm>

namespace {

constexpr int KeyBits(QxAesKeyLength length) {
  switch (length) {
    case QxAesKeyLength::k128: return 128;
    case QxAesKeyLength::k192: return 192;
    case QxAesKeyLength::k256: return 256;
  }
  return 0;
}

void XorInto(QxAesCipher::Block& block, const std::uint8_t* other) {
  for (std::size_t i = 0; i < block.size(); ++i) block[i] ^= other[i];
}

}  // namespace

QxAesCipher::~QxAesCipher() { SecureZeroMemory(&key_, sizeof key_); }

int QxAesCipher::Init(QxAesMode mode, QxAesDirection direction, const std::uint8_t* key,
                      QxAesKeyLength key_length, const std::uint8_t* iv) {
  ready_ = false;
  if (mode != QxAesMode::kEcb && mode != QxAesMode::kCbc && mode != QxAesMode::kReserved) {
    return kAesBadMode;
  }
  if (direction != QxAesDirection::kEncrypt && direction != QxAesDirection::kDecrypt) {
    return kAesBadDirection;
  }
  const int bits = KeyBits(key_length);
  if (bits == 0) return kAesBadKeyLength;
  if (!key) return kAesNoKey;

  mode_ = mode;
  direction_ = direction;
  iv_.fill(0);
  if (iv) std::copy_n(iv, iv_.size(), iv_.begin());
  const int status = direction == QxAesDirection::kEncrypt ? AES_set_encrypt_key(key, bits, &key_)
                                                           : AES_set_decrypt_key(key, bits, &key_);
  ready_ = status == 0;
  return ready_ ? kAesReady : kAesNoKey;
}

int QxAesCipher::PadEncrypt(const std::uint8_t* input, int length, std::uint8_t* output) const {
  if (!input || length <= 0) return 0;
  if (!ready_ || direction_ != QxAesDirection::kEncrypt) return kAesNotReady;
  if (mode_ == QxAesMode::kReserved) return kAesBadMode;

  const int whole_blocks = length / kAesBlockSize;
  const int remainder = length % kAesBlockSize;
  Block chain = iv_;
  Block block;
  for (int index = 0; index <= whole_blocks; ++index) {
    const std::uint8_t* source = input + index * kAesBlockSize;
    if (index < whole_blocks) {
      std::copy_n(source, kAesBlockSize, block.begin());
    } else {
      // PKCS #7: every padding byte holds the number of them, 1 to 16.
      std::copy_n(source, remainder, block.begin());
      std::fill(block.begin() + remainder, block.end(),
                static_cast<std::uint8_t>(kAesBlockSize - remainder));
    }
    if (mode_ == QxAesMode::kCbc) XorInto(block, chain.data());
    std::uint8_t* target = output + index * kAesBlockSize;
    AES_encrypt(block.data(), target, &key_);
    if (mode_ == QxAesMode::kCbc) std::copy_n(target, kAesBlockSize, chain.begin());
  }
  SecureZeroMemory(block.data(), block.size());
  return (whole_blocks + 1) * kAesBlockSize;
}
