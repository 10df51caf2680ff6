// The secrets that the agent stores in text settings: DES-CBC ciphertext written as hexadecimal.
// Neither the plain text nor the stored text ever goes into a trace line or an error text.
#pragma once

#include "cross/util/text/qx_str.h"
#include "transport/credentials/des_cbc_cipher.h"

// The machine settings of this section hold "SecretKey" and "SecretVector", 16 hexadecimal digits
// each, where a provider's agent enciphers with a key of its own.
inline constexpr char kStoredSecretSection[] = "Qor Agent";
inline constexpr char kStoredSecretKeyValue[] = "SecretKey";
inline constexpr char kStoredSecretVectorValue[] = "SecretVector";

// What the agent enciphers with unless the settings say otherwise.
inline constexpr QxDesKey kDefaultStoredSecretKey = {
    {0x1b, 0x2d, 0x3f, 0x4a, 0x5c, 0x6e, 0x70, 0x81},
    {0xa0, 0xb1, 0xc2, 0xd3, 0xe4, 0xf5, 0x06, 0x17},
};

// The settings' key and vector, each part that is missing or malformed taken from the default.
QxDesKey QwGetStoredSecretKey();

// Without `force` the text is taken as plain. A text that is not hexadecimal or does not decipher
// records kErrDecrypt and leaves `plain` empty.
bool QwDecodeStoredSecret(const QxStr& stored, QxStr& plain, bool force);
