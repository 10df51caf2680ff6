// MD5 digests, and their text form, with which the repair service's records prove that they are
// fresh and whole.
#pragma once

#include <openssl/md5.h>

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kMd5DigestSize = 16;
// 32 hexadecimal digits and a terminator.
inline constexpr std::size_t kMd5HexSize = 2 * kMd5DigestSize + 1;

using QwMd5Digest = std::array<std::uint8_t, kMd5DigestSize>;

struct QwMd5Context {
  MD5_CTX state;
};

void QwMd5Init(QwMd5Context& context);
void QwMd5Update(QwMd5Context& context, const void* data, std::size_t length);
// Wipes the context, which must be initialised again before another digest.
void QwMd5Final(QwMd5Context& context, QwMd5Digest& digest);

// Lower-case digits and a terminator; false when `out_size` is below kMd5HexSize or `data` is
// null. A length of 0 gives the digest of nothing.
bool QwMd5Hex(const void* data, std::size_t length, char* out, std::size_t out_size);
