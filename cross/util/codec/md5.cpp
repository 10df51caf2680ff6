#include "cross/util/codec/md5.h"

#include "cross/util/base/win32.h"

#include <algorithm>
#include <cstring>

#include "cross/util/text/hex.h"

namespace {

// Large inputs go through in pieces, as they would from a stream.
constexpr std::size_t kHexPieceSize = 1024;

}  // namespace

void QwMd5Init(QwMd5Context& context) { MD5_Init(&context.state); }

void QwMd5Update(QwMd5Context& context, const void* data, std::size_t length) {
  MD5_Update(&context.state, data, length);
}

void QwMd5Final(QwMd5Context& context, QwMd5Digest& digest) {
  MD5_Final(digest.data(), &context.state);
  SecureZeroMemory(&context, sizeof context);
}

bool QwMd5Hex(const void* data, std::size_t length, char* out, std::size_t out_size) {
  if (!data || !out || out_size < kMd5HexSize) return false;
  QwMd5Context context;
  QwMd5Init(context);
  for (const auto* bytes = static_cast<const std::uint8_t*>(data); length > 0;) {
    const std::size_t piece = std::min(length, kHexPieceSize);
    QwMd5Update(context, bytes, piece);
    bytes += piece;
    length -= piece;
  }
  QwMd5Digest digest;
  QwMd5Final(context, digest);
  const QxStr hex = QwBytesToHex(digest);
  std::memcpy(out, hex.c_str(), kMd5HexSize);
  return true;
}
