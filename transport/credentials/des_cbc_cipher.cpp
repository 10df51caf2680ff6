#include "transport/credentials/des_cbc_cipher.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

QxDesCbcCipher::QxDesCbcCipher(const QxDesKey& key, Direction direction) : direction_(direction) {
  DES_cblock key_block;
  std::memcpy(key_block, key.key.data(), kDesBlockSize);
  // The agent's key has no parity bits set, so the schedule must not check them.
  DES_set_key_unchecked(&key_block, &schedule_);
  OPENSSL_cleanse(key_block, sizeof key_block);
  std::memcpy(chain_, key.iv.data(), kDesBlockSize);
}

QxDesCbcCipher::~QxDesCbcCipher() {
  OPENSSL_cleanse(&schedule_, sizeof schedule_);
  OPENSSL_cleanse(block_.data(), block_.size());
}

void QxDesCbcCipher::Update(ByteView input, Bytes& output) {
  for (const std::uint8_t byte : input) {
    if (buffered_ == kDesBlockSize) {
      if (direction_ == Direction::kEncipher) {
        EncipherBlock(output);
      } else {
        const DesBlock plain = DecipherBlock();
        output.insert(output.end(), plain.begin(), plain.end());
      }
      buffered_ = 0;
    }
    block_[buffered_++] = byte;
  }
}

bool QxDesCbcCipher::Final(Bytes& output) {
  if (direction_ == Direction::kEncipher) {
    if (buffered_ == kDesBlockSize) {
      EncipherBlock(output);
      buffered_ = 0;
    }
    const auto padding = static_cast<std::uint8_t>(kDesBlockSize - buffered_);
    std::fill(block_.begin() + buffered_, block_.end(), padding);
    EncipherBlock(output);
    buffered_ = 0;
    return true;
  }
  if (buffered_ != kDesBlockSize) return false;
  buffered_ = 0;
  DesBlock plain = DecipherBlock();
  const std::size_t padding = plain.back();
  // A last byte of 0 counts as no padding at all, which secrets stored already may rely on.
  const bool valid =
      padding <= kDesBlockSize &&
      std::all_of(plain.end() - padding, plain.end(), [&](std::uint8_t b) { return b == padding; });
  if (valid) output.insert(output.end(), plain.begin(), plain.end() - padding);
  OPENSSL_cleanse(plain.data(), plain.size());
  return valid;
}

void QxDesCbcCipher::EncipherBlock(Bytes& output) {
  DesBlock cipher;
  DES_ncbc_encrypt(block_.data(), cipher.data(), kDesBlockSize, &schedule_, &chain_, DES_ENCRYPT);
  output.insert(output.end(), cipher.begin(), cipher.end());
}

DesBlock QxDesCbcCipher::DecipherBlock() {
  DesBlock plain;
  // The call moves the chaining value on to this ciphertext block.
  DES_ncbc_encrypt(block_.data(), plain.data(), kDesBlockSize, &schedule_, &chain_, DES_DECRYPT);
  return plain;
}

std::optional<Bytes> QwDesCbcDecrypt(ByteView ciphertext, std::size_t max_size,
                                     const QxDesKey& key) {
  if (ciphertext.size() > max_size) return std::nullopt;
  QxDesCbcCipher cipher(key, QxDesCbcCipher::Direction::kDecipher);
  Bytes plain;
  plain.reserve(ciphertext.size());
  cipher.Update(ciphertext, plain);
  if (!cipher.Final(plain)) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}
