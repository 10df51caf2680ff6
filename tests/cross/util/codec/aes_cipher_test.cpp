#include "cross/util/codec/aes_cipher.h"

#include <openssl/aes.h>

#include "cross/util/text/hex.h"
#include "tests/support/test.h"

namespace {

Bytes FromHex(std::string_view hex) { return QwHexToBytes(hex).value(); }

QxStr Encrypted(QxAesCipher& cipher, const Bytes& input) {
  Bytes output(input.size() + kAesBlockSize, 0xCC);
  const int written = cipher.PadEncrypt(input.data(), input.size(), output.data());
  EXPECT_EQ(written, static_cast<int>((input.size() / kAesBlockSize + 1) * kAesBlockSize));
  output.resize(std::max(written, 0));
  return QwBytesToHex(output);
}

// The last block, decrypted by the library on its own, to see the padding.
Bytes LastBlockPlain(const Bytes& key, const Bytes& ciphertext, const Bytes& chain) {
  AES_KEY schedule;
  AES_set_decrypt_key(key.data(), key.size() * 8, &schedule);
  Bytes plain(kAesBlockSize);
  AES_decrypt(ciphertext.data() + ciphertext.size() - kAesBlockSize, plain.data(), &schedule);
  for (int i = 0; i < kAesBlockSize; ++i) plain[i] ^= chain[i];
  return plain;
}

TEST(AesCipher, GivesTheStandardsVectors) {
  // FIPS-197, appendix C: one block with every key length, in ECB mode.
  const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
  const struct {
    QxAesKeyLength length;
    const char* key;
    const char* block;
  } cases[] = {
      {QxAesKeyLength::k128, "000102030405060708090a0b0c0d0e0f",
       "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {QxAesKeyLength::k192, "000102030405060708090a0b0c0d0e0f1011121314151617",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {QxAesKeyLength::k256, "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const Bytes key = FromHex(c.key);
    QxAesCipher cipher;
    ASSERT_EQ(cipher.Init(QxAesMode::kEcb, QxAesDirection::kEncrypt, key.data(), c.length),
              kAesReady);
    const QxStr output = Encrypted(cipher, plain);
    EXPECT_EQ(output.Slice(0, 32), c.block);
    // A whole block gains a block of sixteen 16s.
    const Bytes ciphertext = QwHexToBytes(output).value();
    EXPECT_EQ(LastBlockPlain(key, ciphertext, Bytes(kAesBlockSize)), Bytes(kAesBlockSize, 16));
  }

  // SP 800-38A, F.2.1: two blocks chained from the IV.
  const Bytes key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
  const Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
  QxAesCipher cipher;
  ASSERT_EQ(cipher.Init(QxAesMode::kCbc, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128,
                        iv.data()),
            kAesReady);
  const Bytes blocks = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
  const QxStr first = Encrypted(cipher, blocks);
  EXPECT_EQ(first.Slice(0, 64), "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
  // The IV stays as stored, so a second call gives the same.
  EXPECT_EQ(Encrypted(cipher, blocks), first);
}

TEST(AesCipher, PadsTheLastBlock) {
  const Bytes key(16, 0x42);
  for (const QxAesMode mode : {QxAesMode::kEcb, QxAesMode::kCbc}) {
    QxAesCipher cipher;
    ASSERT_EQ(cipher.Init(mode, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128),
              kAesReady);
    for (const std::size_t length : {1u, 15u, 17u, 31u}) {
      SCOPED_TRACE(length);
      const Bytes input(length, 'x');
      const Bytes ciphertext = QwHexToBytes(Encrypted(cipher, input)).value();
      // The block before the last, or the zero IV, is what the last one was chained with.
      Bytes chain(kAesBlockSize);
      if (mode == QxAesMode::kCbc && ciphertext.size() > kAesBlockSize) {
        chain.assign(ciphertext.end() - 2 * kAesBlockSize, ciphertext.end() - kAesBlockSize);
      }
      const Bytes last = LastBlockPlain(key, ciphertext, chain);
      const std::size_t padding = kAesBlockSize - length % kAesBlockSize;
      EXPECT_EQ(Bytes(last.end() - padding, last.end()), Bytes(padding, padding));
      EXPECT_EQ(Bytes(last.begin(), last.end() - padding), Bytes(kAesBlockSize - padding, 'x'));
    }
  }
}

TEST(AesCipher, RefusesInOrderAndStaysUnready) {
  const Bytes key(32, 1);
  const auto mode = [](unsigned value) { return static_cast<QxAesMode>(value); };
  const auto direction = [](unsigned value) { return static_cast<QxAesDirection>(value); };
  const auto length = [](unsigned value) { return static_cast<QxAesKeyLength>(value); };
  const struct {
    QxAesMode mode;
    QxAesDirection direction;
    QxAesKeyLength length;
    const std::uint8_t* key;
    int result;
  } cases[] = {
      {mode(3), direction(2), length(3), nullptr, kAesBadMode},
      {mode(2), direction(2), length(3), nullptr, kAesBadDirection},
      {mode(0), direction(1), length(3), nullptr, kAesBadKeyLength},
      {mode(1), direction(0), length(2), nullptr, kAesNoKey},
  };
  const Bytes input(16, 'x');
  Bytes output(32, 0xCC);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    QxAesCipher cipher;
    // A failed Init undoes an earlier one.
    ASSERT_EQ(
        cipher.Init(QxAesMode::kEcb, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128),
        kAesReady);
    EXPECT_EQ(cipher.Init(c.mode, c.direction, c.key, c.length), c.result);
    EXPECT_EQ(cipher.PadEncrypt(input.data(), input.size(), output.data()), kAesNotReady);
  }
  EXPECT_EQ(output, Bytes(32, 0xCC));
}

TEST(AesCipher, EncryptsOnlyWhatItCan) {
  const Bytes key(16, 7);
  const Bytes input(16, 'x');
  Bytes output(32, 0xCC);
  QxAesCipher cipher;
  EXPECT_EQ(cipher.PadEncrypt(input.data(), input.size(), output.data()), kAesNotReady);

  ASSERT_EQ(
      cipher.Init(QxAesMode::kCbc, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128),
      kAesReady);
  EXPECT_EQ(cipher.PadEncrypt(input.data(), 0, output.data()), 0);
  EXPECT_EQ(cipher.PadEncrypt(input.data(), -16, output.data()), 0);
  EXPECT_EQ(cipher.PadEncrypt(nullptr, 16, output.data()), 0);
  EXPECT_EQ(output, Bytes(32, 0xCC));

  ASSERT_EQ(
      cipher.Init(QxAesMode::kCbc, QxAesDirection::kDecrypt, key.data(), QxAesKeyLength::k128),
      kAesReady);
  EXPECT_EQ(cipher.PadEncrypt(input.data(), input.size(), output.data()), kAesNotReady);
  ASSERT_EQ(
      cipher.Init(QxAesMode::kReserved, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128),
      kAesReady);
  EXPECT_EQ(cipher.PadEncrypt(input.data(), input.size(), output.data()), kAesBadMode);
  EXPECT_EQ(output, Bytes(32, 0xCC));
}

}  // namespace
