#include "cross/util/net/medium_state.h"

#include <algorithm>
#include <array>

namespace {

// IOCTL_NDIS_QUERY_GLOBAL_STATS and OID_GEN_MEDIA_CONNECT_STATUS, from a header that needs the
// device-code macros of winioctl.h before it.
constexpr DWORD kNdisQueryGlobalStats = 0x00170002;
constexpr DWORD kNdisMediaConnectStatus = 0x00010114;

constexpr DWORD kDosTargetLength = 512;
constexpr DWORD kRemoveDefinition =
    DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE;
constexpr DWORD kMediaStateConnected = 0;
constexpr DWORD kMediaStateUnknown = MAXDWORD;

// Asking for the status of all names gives the adapter's own address.
constexpr char kAnyName[NCBNAMSZ + 1] = "*               ";
constexpr std::size_t kAdapterStatusSize = 600;
constexpr std::size_t kAdapterAddressLength = 6;

UCHAR RunNetbios(const NetworkCalls& calls, UCHAR command, UCHAR lana, void* buffer, WORD length,
                 const char* call_name = nullptr) {
  NCB block{};
  block.ncb_command = command;
  block.ncb_lana_num = lana;
  block.ncb_buffer = static_cast<PUCHAR>(buffer);
  block.ncb_length = length;
  if (call_name) std::copy_n(call_name, NCBNAMSZ, block.ncb_callname);
  return calls.netbios(&block);
}

}  // namespace

DWORD QxNdisQueryOid(const QxStr& device, DWORD oid, std::span<std::uint8_t> buffer,
                     DWORD& returned, const NetworkCalls& calls) {
  returned = 0;
  const QxStr target = "\\Device\\" + device;
  bool defined = false;
  char current[kDosTargetLength];
  if (!calls.query_dos_device(device.c_str(), current, kDosTargetLength)) {
    const DWORD status = GetLastError();
    if (status != ERROR_FILE_NOT_FOUND) return status;
    if (!calls.define_dos_device(DDD_RAW_TARGET_PATH, device.c_str(), target.c_str())) {
      return GetLastError();
    }
    defined = true;
  }

  DWORD status = ERROR_SUCCESS;
  const QxStr path = "\\\\.\\" + device;
  const HANDLE handle =
      calls.create_file(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    status = GetLastError();
  } else {
    if (!calls.device_io_control(handle, kNdisQueryGlobalStats, &oid, sizeof oid, buffer.data(),
                                 buffer.size(), &returned, nullptr)) {
      status = GetLastError();
    }
    calls.close_handle(handle);
  }

  if (defined && !calls.define_dos_device(kRemoveDefinition, device.c_str(), target.c_str())) {
    return GetLastError();
  }
  return status;
}

bool QxIsAdapterConnected(const QxStr& device, const NetworkCalls& calls) {
  DWORD state = kMediaStateUnknown;
  DWORD returned = 0;
  const DWORD status =
      QxNdisQueryOid(device, kNdisMediaConnectStatus,
                     {reinterpret_cast<std::uint8_t*>(&state), sizeof state}, returned, calls);
  if (status == ERROR_SUCCESS) return returned >= sizeof state && state == kMediaStateConnected;
  bool found = false;
  return QxHasNetbiosAdapter(found, calls) && found;
}

bool QxHasNetbiosAdapter(bool& found, const NetworkCalls& calls) {
  if (calls.platform != Platform::kNt) return false;
  found = false;
  if (!calls.netbios) return false;
  LANA_ENUM adapters{};
  if (RunNetbios(calls, NCBENUM, 0, &adapters, sizeof adapters) != NRC_GOODRET) return false;
  const std::size_t count = std::min<std::size_t>(adapters.length, MAX_LANA + 1);
  for (std::size_t i = 0; i < count; ++i) {
    const UCHAR lana = adapters.lana[i];
    if (RunNetbios(calls, NCBRESET, lana, nullptr, 0) != NRC_GOODRET) return false;
    std::array<std::uint8_t, kAdapterStatusSize> status{};
    if (RunNetbios(calls, NCBASTAT, lana, status.data(), status.size(), kAnyName) != NRC_GOODRET) {
      return false;
    }
    if (std::any_of(status.begin(), status.begin() + kAdapterAddressLength,
                    [](std::uint8_t byte) { return byte != 0; })) {
      found = true;
      return true;
    }
  }
  return true;
}
