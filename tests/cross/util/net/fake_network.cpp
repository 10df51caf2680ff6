#include "tests/cross/util/net/fake_network.h"

#include <winsock2.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace {

const HANDLE kDeviceHandle = reinterpret_cast<HANDLE>(0x5150);

FakeNetwork fake;
std::string open_device;

BOOL Fail(DWORD status) {
  SetLastError(status);
  return FALSE;
}

DWORD WINAPI FakeQueryDosDevice(const char* name, char* target, DWORD size) {
  fake.calls.push_back(std::string("query ") + name);
  if (fake.query_dos_status != ERROR_SUCCESS) return Fail(fake.query_dos_status);
  std::strncpy(target, "\\Device\\x", size);
  return 1;
}

BOOL WINAPI FakeDefineDosDevice(DWORD flags, const char* name, const char* target) {
  const bool remove = flags & DDD_REMOVE_DEFINITION;
  fake.calls.push_back(std::string(remove ? "remove " : "define ") + name + " " + target);
  const DWORD status = remove ? fake.remove_status : fake.define_status;
  return status == ERROR_SUCCESS ? TRUE : Fail(status);
}

HANDLE WINAPI FakeCreateFile(const char* path, DWORD, DWORD, SECURITY_ATTRIBUTES*, DWORD, DWORD,
                             HANDLE) {
  fake.calls.push_back(std::string("open ") + path);
  if (fake.open_status != ERROR_SUCCESS) {
    SetLastError(fake.open_status);
    return INVALID_HANDLE_VALUE;
  }
  open_device = std::string(path).substr(4);
  return kDeviceHandle;
}

BOOL WINAPI FakeDeviceIoControl(HANDLE handle, DWORD code, void* in, DWORD in_size, void* out,
                                DWORD out_size, DWORD* returned, OVERLAPPED*) {
  DWORD oid = 0;
  if (in_size == sizeof oid) std::memcpy(&oid, in, sizeof oid);
  fake.calls.push_back("ioctl " + std::to_string(code) + " " + std::to_string(oid));
  const auto state = fake.media_states.find(open_device);
  if (handle != kDeviceHandle || state == fake.media_states.end() || out_size < sizeof(DWORD)) {
    return Fail(ERROR_NOT_SUPPORTED);
  }
  std::memcpy(out, &state->second, sizeof(DWORD));
  *returned = sizeof(DWORD);
  return TRUE;
}

BOOL WINAPI FakeCloseHandle(HANDLE handle) {
  fake.calls.push_back(handle == kDeviceHandle ? "close" : "close of a stranger");
  return TRUE;
}

UCHAR WINAPI FakeNetbios(NCB* block) {
  fake.calls.push_back("netbios " + std::to_string(block->ncb_command) + " " +
                       std::to_string(block->ncb_lana_num));
  if (block->ncb_command == fake.failing_netbios_command) return NRC_SYSTEM;
  if (block->ncb_command == NCBENUM) {
    auto* list = reinterpret_cast<LANA_ENUM*>(block->ncb_buffer);
    list->length = 0;
    for (const auto& adapter : fake.netbios_adapters) list->lana[list->length++] = adapter.first;
  } else if (block->ncb_command == NCBASTAT) {
    if (std::string(reinterpret_cast<char*>(block->ncb_callname), NCBNAMSZ) !=
        "*" + std::string(15, ' ')) {
      return NRC_NOWILD;
    }
    const std::string& address = fake.netbios_adapters[block->ncb_lana_num];
    std::memcpy(block->ncb_buffer, address.data(), std::min<std::size_t>(address.size(), 6));
  }
  return NRC_GOODRET;
}

DWORD WINAPI FakeRasEnumConnections(void* connections, DWORD* size, DWORD* count) {
  DWORD first_size;
  std::memcpy(&first_size, connections, sizeof first_size);
  fake.calls.push_back("ras " + std::to_string(first_size) + " " + std::to_string(*size));
  *count = fake.ras_connections;
  return fake.ras_status;
}

RasBinding FakeBindRas() {
  fake.calls.push_back("load ras");
  RasBinding binding;
  binding.loaded = fake.ras_loaded;
  if (fake.ras_loaded && fake.ras_function) binding.enum_connections = FakeRasEnumConnections;
  if (fake.ras_loaded && !fake.ras_function) SetLastError(ERROR_PROC_NOT_FOUND);
  return binding;
}

// The stack's records as the MIB lays them out, written apart from the reader's offsets.
struct IfEntry {
  DWORD index;
  DWORD type;
  DWORD mtu;
  DWORD speed;
  DWORD physical_address_length;
  BYTE physical_address[kMaxTdiPhysicalAddress];
  DWORD admin_status;
  DWORD oper_status;
  DWORD last_change;
  DWORD counters[12];
  DWORD description_length;
  char description[130];
};
constexpr std::size_t kIfEntrySize = offsetof(IfEntry, description) + sizeof IfEntry::description;
static_assert(kIfEntrySize == 222);

struct IpStats {
  DWORD counters[21];
  DWORD address_count;
  DWORD route_count;
};
static_assert(sizeof(IpStats) == 92);

struct IpAddressEntry {
  DWORD address;
  DWORD index;
  DWORD mask;
  DWORD broadcast;
  DWORD reassembly_size;
  DWORD context;
};

constexpr DWORD kStatsId = 1;

template <class T>
void Append(std::string& bytes, const T& value, std::size_t size = sizeof(T)) {
  bytes.append(reinterpret_cast<const char*>(&value), size);
}

// An interface entity for each interface, then a transport and two network-layer entities, of
// which the first is IP and the second IPX, as Windows 9x has them.
std::optional<std::string> Answer(const TDIObjectID& id) {
  if (fake.failing_query_id == id.toi_id) return std::nullopt;
  const TDIEntityID& entity = id.toi_entity;
  std::string bytes;
  if (id.toi_class == INFO_CLASS_GENERIC && id.toi_id == ENTITY_LIST_ID) {
    for (DWORD i = 0; i < fake.interfaces.size(); ++i) Append(bytes, TDIEntityID{IF_ENTITY, i});
    Append(bytes, TDIEntityID{CO_TL_ENTITY, 0});
    Append(bytes, TDIEntityID{CL_NL_ENTITY, 0});
    Append(bytes, TDIEntityID{CL_NL_ENTITY, 1});
  } else if (id.toi_class == INFO_CLASS_GENERIC && id.toi_id == ENTITY_TYPE_ID) {
    const bool ip = entity.tei_entity == CL_NL_ENTITY && entity.tei_instance == 0;
    Append(bytes, entity.tei_entity == IF_ENTITY ? DWORD{IF_MIB}
                  : ip                           ? DWORD{CL_NL_IP}
                                                 : DWORD{CL_NL_IPX});
  } else if (entity.tei_entity == IF_ENTITY && id.toi_id == kStatsId) {
    const FakeInterface& face = fake.interfaces.at(entity.tei_instance);
    IfEntry entry{};
    entry.index = face.index;
    entry.type = face.type;
    entry.physical_address_length = face.physical_address.size();
    face.physical_address.copy(reinterpret_cast<char*>(entry.physical_address),
                               sizeof entry.physical_address);
    entry.description_length = face.description.size();
    face.description.copy(entry.description, sizeof entry.description);
    Append(bytes, entry, kIfEntrySize);
  } else if (id.toi_id == kStatsId) {
    IpStats stats{};
    stats.address_count = fake.addresses.size();
    Append(bytes, stats);
  } else {
    for (const FakeAddress& address : fake.addresses) {
      Append(bytes, IpAddressEntry{address.address, address.index, address.mask, INADDR_BROADCAST,
                                   MAXWORD, address.context});
    }
  }
  return bytes;
}

DWORD WINAPI FakeWsControl(DWORD protocol, DWORD action, void* request, DWORD* request_length,
                           void* response, DWORD* response_length) {
  TCP_REQUEST_QUERY_INFORMATION_EX query;
  if (protocol != IPPROTO_TCP || action != 0 || *request_length != sizeof query)
    return ERROR_INVALID_PARAMETER;
  std::memcpy(&query, request, sizeof query);
  const std::optional<std::string> answer = Answer(query.ID);
  if (!answer) return ERROR_NOT_SUPPORTED;
  if (answer->size() > *response_length) return ERROR_MORE_DATA;
  std::memcpy(response, answer->data(), answer->size());
  *response_length = answer->size();
  return NO_ERROR;
}

WsControlFunction* FakeFindWsControl() { return fake.has_ws_control ? FakeWsControl : nullptr; }

}  // namespace

NetworkCalls FakeNetwork::Calls(Platform platform, bool vista_or_later) const {
  NetworkCalls calls;
  calls.platform = platform;
  calls.vista_or_later = vista_or_later;
  calls.query_dos_device = FakeQueryDosDevice;
  calls.define_dos_device = FakeDefineDosDevice;
  calls.create_file = FakeCreateFile;
  calls.device_io_control = FakeDeviceIoControl;
  calls.close_handle = FakeCloseHandle;
  calls.netbios = FakeNetbios;
  calls.find_ws_control = FakeFindWsControl;
  calls.bind_ras = FakeBindRas;
  return calls;
}

FakeNetwork& Fake() { return fake; }

void ResetFake() {
  fake = {};
  open_device.clear();
}
