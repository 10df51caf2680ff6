// An AES encryptor with the padding of PKCS #7, in ECB or CBC mode, for the repair service's
// messages. Results are codes rather than error records, as the service's peers expect.
#pragma once

#include <openssl/aes.h>

#include <array>
#include <cstdint>

enum class QxAesMode : unsigned { kEcb = 0, kCbc = 1, kReserved = 2 };
enum class QxAesDirection : unsigned { kEncrypt = 0, kDecrypt = 1 };
// 16, 24 and 32 bytes, for 10, 12 and 14 rounds.
enum class QxAesKeyLength : unsigned { k128 = 0, k192 = 1, k256 = 2 };

inline constexpr int kAesReady = 0;
inline constexpr int kAesBadMode = -1;
inline constexpr int kAesBadDirection = -2;
inline constexpr int kAesBadKeyLength = -3;
inline constexpr int kAesNoKey = -4;
inline constexpr int kAesNotReady = -5;

inline constexpr int kAesBlockSize = 16;

class QxAesCipher {
 public:
  using Block = std::array<std::uint8_t, kAesBlockSize>;

  QxAesCipher() = default;
  QxAesCipher(const QxAesCipher&) = delete;
  QxAesCipher& operator=(const QxAesCipher&) = delete;
  ~QxAesCipher();

  // kAesReady, or the first check that fails, in the order of the codes; a failure leaves the
  // cipher not ready. A null IV is sixteen zero bytes. Decryption round keys can be made, but
  // nothing decrypts with them.
  int Init(QxAesMode mode, QxAesDirection direction, const std::uint8_t* key,
           QxAesKeyLength key_length, const std::uint8_t* iv = nullptr);

  // Writes (length / 16 + 1) * 16 bytes and returns that number: 0 for no input, kAesNotReady
  // when not ready or set to decrypt, kAesBadMode for the reserved mode. Each call starts again
  // from the IV that Init stored.
  int PadEncrypt(const std::uint8_t* input, int length, std::uint8_t* output) const;

 private:
  bool ready_ = false;
  QxAesMode mode_ = QxAesMode::kEcb;
  QxAesDirection direction_ = QxAesDirection::kEncrypt;
  Block iv_{};
  AES_KEY key_{};
};
