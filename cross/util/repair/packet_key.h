// The encryption of the messages sent to the repair service. The key is built anew for each
// message from the agent's key library and a constant that the service shares, and the message
// is the frame encrypted with AES-128 in CBC mode from a zero IV.
//
// Setting, under the provider's machine settings, section "RepairService":
//   "PacketKeyMask" (REG_BINARY, 16 bytes): the constant; kDefaultPacketKeyMask when missing or
//   of another size.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "cross/util/base/bytes.h"

inline constexpr std::size_t kPacketKeySize = 16;
using QwPacketKey = std::array<std::uint8_t, kPacketKeySize>;

inline constexpr QwPacketKey kDefaultPacketKeyMask = {
    0x5a, 0x17, 0xc3, 0x8e, 0x21, 0x9b, 0x44, 0xf0, 0x6d, 0x02, 0xb9, 0x7e, 0x35, 0xe8, 0x91, 0x4c};

// The library's bytes combined with the mask by exclusive or. The service takes the key as a text,
// so every byte after the first zero byte is zero.
QwPacketKey QwCombinePacketKey(const QwPacketKey& seed, const QwPacketKey& mask);

QwPacketKey QwGetPacketKeyMask();

// None when the key library can't be loaded. Once loaded, it stays.
std::optional<QwPacketKey> QwLoadPacketKey();

// The ciphertext's length and the ciphertext of the frame padded with zeros to whole blocks.
Bytes QwEncryptRepairFrame(ByteView frame, const QwPacketKey& key);
// With the key of the moment; none when there is none.
std::optional<Bytes> QwEncryptRepairFrame(ByteView frame);
