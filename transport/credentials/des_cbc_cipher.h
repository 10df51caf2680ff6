// DES in CBC mode with PKCS#5 padding, the cipher of the agent's stored secrets.
#pragma once

#include <openssl/des.h>

#include <array>
#include <cstdint>
#include <optional>

#include "cross/util/base/bytes.h"

inline constexpr std::size_t kDesBlockSize = 8;
using DesBlock = std::array<std::uint8_t, kDesBlockSize>;

struct QxDesKey {
  DesBlock key;
  DesBlock iv;  // The initialisation vector.
};

class QxDesCbcCipher {
 public:
  enum class Direction { kDecipher, kEncipher };

  QxDesCbcCipher(const QxDesKey& key, Direction direction);
  QxDesCbcCipher(const QxDesCbcCipher&) = delete;
  QxDesCbcCipher& operator=(const QxDesCbcCipher&) = delete;
  // Wipes the key schedule and the last block, which hold secrets.
  ~QxDesCbcCipher();

  // Appends what is ready. Deciphering holds the last whole block back, since only Final knows
  // whether it carries the padding.
  void Update(ByteView input, Bytes& output);
  // False when deciphering ends on a partial block or on padding that is not PKCS#5.
  bool Final(Bytes& output);

 private:
  void EncipherBlock(Bytes& output);
  DesBlock DecipherBlock();

  Direction direction_;
  std::size_t buffered_ = 0;
  DES_cblock chain_;
  DesBlock block_{};
  DES_key_schedule schedule_;
};

// The plain bytes of a ciphertext of at most `max_size` bytes; none when it is longer or its
// padding is wrong.
std::optional<Bytes> QwDesCbcDecrypt(ByteView ciphertext, std::size_t max_size,
                                     const QxDesKey& key);
