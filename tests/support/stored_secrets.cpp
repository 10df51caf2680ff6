#include "tests/support/stored_secrets.h"

#include "tests/support/test.h"
#include "transport/credentials/stored_secret.h"

Bytes EncipherAsTheAgent(std::string_view plain) {
  QxDesCbcCipher cipher(kDefaultStoredSecretKey, QxDesCbcCipher::Direction::kEncipher);
  Bytes out;
  cipher.Update(AsBytes(plain), out);
  EXPECT_TRUE(cipher.Final(out));
  return out;
}
