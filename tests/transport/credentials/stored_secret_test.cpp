#include "transport/credentials/stored_secret.h"

#include <string>

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/hex.h"
#include "tests/support/stored_secrets.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/trace_capture.h"
#include "tests/support/unix_command.h"
#include "transport/credentials/account_store.h"

namespace {

const QxStr kMachineSection = "SOFTWARE\\Vantrell\\ProviderList\\acme\\Qor Agent";

// Enciphers whole blocks as they are, without padding, so that a test can choose the last block.
Bytes EncipherRaw(ByteView plain, const QxDesKey& key = kDefaultStoredSecretKey) {
  DES_cblock key_block;
  DES_cblock chain;
  std::copy(key.key.begin(), key.key.end(), key_block);
  std::copy(key.iv.begin(), key.iv.end(), chain);
  DES_key_schedule schedule;
  DES_set_key_unchecked(&key_block, &schedule);
  Bytes cipher(plain.size());
  DES_ncbc_encrypt(plain.data(), cipher.data(), plain.size(), &schedule, &chain, DES_ENCRYPT);
  return cipher;
}

class StoredSecret : public testing::Test {
 protected:
  StoredSecret() { QxClearErrors(); }

  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
};

TEST_F(StoredSecret, ReadsWhatTheOpensslCommandEnciphered) {
  const TestFolder folder;
  folder.Write("plain", "bob\nsecret");
  const auto encipher = [&](const QxDesKey& key) {
    const std::string command =
        "openssl enc -des-cbc -provider legacy -provider default -in plain -out cipher -K " +
        std::string(QwBytesToHex(key.key).View()) + " -iv " +
        std::string(QwBytesToHex(key.iv).View());
    EXPECT_EQ(RunUnixCommand(folder.Path(), command), 0) << command;
    return folder.Read("cipher");
  };

  const std::string cipher = encipher(kDefaultStoredSecretKey);
  ASSERT_EQ(cipher.size(), 16u);
  const std::optional<QxAccount> account = QxDecodeAccount(AsBytes(cipher));
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "bob");
  EXPECT_EQ(account->password, "secret");
  QxStr plain;
  EXPECT_TRUE(QwDecodeStoredSecret(QwBytesToHex(AsBytes(cipher)), plain, true));
  EXPECT_EQ(plain, "bob\nsecret");

  // A provider's own key and vector, once set, are the ones used.
  const QxDesKey own = {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1}};
  SetRegString(HKEY_LOCAL_MACHINE, kMachineSection, "SecretKey", QwBytesToHex(own.key));
  SetRegString(HKEY_LOCAL_MACHINE, kMachineSection, "SecretVector", QwBytesToHex(own.iv));
  const std::string own_cipher = encipher(own);
  EXPECT_TRUE(QwDecodeStoredSecret(QwBytesToHex(AsBytes(own_cipher)), plain, true));
  EXPECT_EQ(plain, "bob\nsecret");
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

TEST_F(StoredSecret, MalformedKeySettingsFallBackPartByPart) {
  SetRegString(HKEY_LOCAL_MACHINE, kMachineSection, "SecretKey", "0102030405060708");
  SetRegString(HKEY_LOCAL_MACHINE, kMachineSection, "SecretVector", "not hex at all!!");
  const QxDesKey key = QwGetStoredSecretKey();
  EXPECT_EQ(key.key, (DesBlock{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(key.iv, kDefaultStoredSecretKey.iv);
  SetRegString(HKEY_LOCAL_MACHINE, kMachineSection, "SecretKey", "01020304050607");
  EXPECT_EQ(QwGetStoredSecretKey().key, kDefaultStoredSecretKey.key);
}

TEST_F(StoredSecret, ChecksThePaddingOfTheLastBlock) {
  const struct {
    const char* name;
    Bytes plain;  // Enciphered as it is, padding included.
    std::optional<std::string> expected;
  } cases[] = {
      {"three of three", {'a', 'b', 'c', 'd', 'e', 3, 3, 3}, "abcde"},
      {"a whole block of padding",
       {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 8, 8, 8, 8, 8, 8, 8, 8},
       "abcdefgh"},
      {"zero keeps the block", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}, std::string("abcdefg\0", 8)},
      {"nine", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 9}, std::nullopt},
      {"uneven padding", {'a', 'b', 'c', 'd', 'e', 2, 3, 3}, std::nullopt},
      {"nothing", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bytes> plain =
        QwDesCbcDecrypt(EncipherRaw(c.plain), 64, kDefaultStoredSecretKey);
    ASSERT_EQ(plain.has_value(), c.expected.has_value());
    if (plain) {
      EXPECT_EQ(AsText(*plain), *c.expected);
    }
  }

  Bytes cipher = EncipherAsTheAgent("twelve bytes");
  EXPECT_TRUE(QwDesCbcDecrypt(cipher, cipher.size(), kDefaultStoredSecretKey));
  EXPECT_FALSE(QwDesCbcDecrypt(cipher, cipher.size() - 1, kDefaultStoredSecretKey));
  cipher.pop_back();
  EXPECT_FALSE(QwDesCbcDecrypt(cipher, cipher.size(), kDefaultStoredSecretKey));
}

TEST_F(StoredSecret, DecipheringInPiecesHoldsTheLastBlockBack) {
  const Bytes cipher = EncipherAsTheAgent("sixteen bytes!!!");
  ASSERT_EQ(cipher.size(), 24u);
  QxDesCbcCipher cipher_object(kDefaultStoredSecretKey, QxDesCbcCipher::Direction::kDecipher);
  Bytes plain;
  cipher_object.Update(ByteView(cipher).first(5), plain);
  EXPECT_TRUE(plain.empty());
  cipher_object.Update(ByteView(cipher).subspan(5, 11), plain);
  EXPECT_EQ(plain.size(), 8u);
  cipher_object.Update(ByteView(cipher).subspan(16), plain);
  EXPECT_EQ(plain.size(), 16u);
  ASSERT_TRUE(cipher_object.Final(plain));
  EXPECT_EQ(AsText(plain), "sixteen bytes!!!");
}

TEST_F(StoredSecret, FailuresEmptyThePlainTextAndNeverShowIt) {
  const TraceCapture trace;
  const QxStr good = QwBytesToHex(EncipherAsTheAgent("hunter2"));
  const QxStr bad_padding = QwBytesToHex(EncipherRaw(AsBytes("hunter2\x09")));
  const QxStr not_hex = good.Slice(0, 3) + 'g' + good.Slice(4, good.GetLength());

  const char* failing[] = {not_hex.c_str(), "0", bad_padding.c_str(), "zz"};
  for (const char* stored : failing) {
    SCOPED_TRACE(stored);
    QxStr plain = "before";
    EXPECT_FALSE(QwDecodeStoredSecret(stored, plain, true));
    EXPECT_EQ(plain, "");
    EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(kErrDecrypt));
  }
  QxStr plain;
  EXPECT_TRUE(QwDecodeStoredSecret(good, plain, true));
  EXPECT_EQ(plain, "hunter2");
  // Unforced, the text is taken as it stands.
  EXPECT_TRUE(QwDecodeStoredSecret("zz", plain, false));
  EXPECT_EQ(plain, "zz");
  EXPECT_THAT(trace.GetText(), testing::Not(testing::HasSubstr("hunter")));
  EXPECT_THAT(trace.GetText(), testing::Not(testing::HasSubstr(good.c_str())));
}

}  // namespace
