#include "cross/util/repair/packet_key.h"

#include "cross/util/base/win32.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/base/dynamic_library.h"
#include "cross/util/base/scope_exit.h"
#include "cross/util/codec/aes_cipher.h"
#include "cross/util/config/settings.h"
#include "cross/util/repair/repair_records.h"
#include "cross/util/text/qx_str.h"

namespace {

constexpr char kKeyLibrary[] = "%commonprogramfiles%\\Vantrell\\bin\\VntlSeed.dll";
constexpr char kKeyExport[] = "GetEncryptKey";
constexpr char kKeyMaskSetting[] = "PacketKeyMask";

// Fills 16 bytes of a buffer that has room for a terminator too.
using GetEncryptKeyFunction = void WINAPI(std::uint8_t* key);

std::optional<QxStr> ExpandKeyLibraryPath() {
  QxStr path;
  const DWORD length = ExpandEnvironmentStringsA(kKeyLibrary, path.GetBuffer(MAX_PATH), MAX_PATH);
  if (length == 0 || length > MAX_PATH) return std::nullopt;
  path.ReleaseBuffer();
  return path;
}

// A key library, once loaded, stays loaded for the rest of the process, as the agent expects.
const DynamicLibrary* LoadKeyLibrary(const QxStr& path) {
  static CriticalSection lock;
  static std::map<QxStr, DynamicLibrary, iTCHAR_less> libraries;
  const std::scoped_lock hold(lock);
  DynamicLibrary& library = libraries[path];
  if (!library) library = DynamicLibrary::Load(path.c_str());
  return library ? &library : nullptr;
}

}  // namespace

QwPacketKey QwCombinePacketKey(const QwPacketKey& seed, const QwPacketKey& mask) {
  QwPacketKey key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    key[i] = seed[i] ^ mask[i];
    if (key[i] == 0) break;
  }
  return key;
}

QwPacketKey QwGetPacketKeyMask() {
  RegValue value;
  if (QwGetMachineSettingsValue(kRepairSettingsSection, kKeyMaskSetting, value, kPacketKeySize) !=
          ERROR_SUCCESS ||
      value.data.size() != kPacketKeySize) {
    return kDefaultPacketKeyMask;
  }
  QwPacketKey mask;
  std::copy(value.data.begin(), value.data.end(), mask.begin());
  return mask;
}

std::optional<QwPacketKey> QwLoadPacketKey() {
  const std::optional<QxStr> path = ExpandKeyLibraryPath();
  if (!path) return std::nullopt;
  const DynamicLibrary* library = LoadKeyLibrary(*path);
  if (!library) return std::nullopt;
  // A library without the export gives the mask alone.
  std::array<std::uint8_t, kPacketKeySize + 1> seed{};
  const ScopeExit wipe([&] { SecureZeroMemory(seed.data(), seed.size()); });
  if (const auto get_key = library->Find<GetEncryptKeyFunction>(kKeyExport)) get_key(seed.data());
  QwPacketKey bytes;
  std::copy_n(seed.begin(), bytes.size(), bytes.begin());
  const QwPacketKey key = QwCombinePacketKey(bytes, QwGetPacketKeyMask());
  SecureZeroMemory(bytes.data(), bytes.size());
  return key;
}

Bytes QwEncryptRepairFrame(ByteView frame, const QwPacketKey& key) {
  Bytes padded(frame.begin(), frame.end());
  padded.resize((padded.size() + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize);
  QxAesCipher cipher;
  cipher.Init(QxAesMode::kCbc, QxAesDirection::kEncrypt, key.data(), QxAesKeyLength::k128);
  const std::uint32_t length = padded.size() + kAesBlockSize;
  Bytes message(sizeof length + length);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(&length), sizeof length, message.begin());
  cipher.PadEncrypt(padded.data(), padded.size(), message.data() + sizeof length);
  SecureZeroMemory(padded.data(), padded.size());
  return message;
}

std::optional<Bytes> QwEncryptRepairFrame(ByteView frame) {
  std::optional<QwPacketKey> key = QwLoadPacketKey();
  if (!key) return std::nullopt;
  Bytes message = QwEncryptRepairFrame(frame, *key);
  SecureZeroMemory(key->data(), key->size());
  return message;
}
