#include "tests/cross/util/net/fake_network.h"

#include <algorithm>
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

template <class T>
void Append(std::string& bytes, const T& value) {
  bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The stack has an interface entity and an IP entity for each, as Windows 9x lays them out.
std::optional<std::string> Answer(const TCP_REQUEST_QUERY_INFORMATION_EX& request) {
  const TDIObjectID& id = request.ID;
  if (fake.failing_query_id == id.toi_id) return std::nullopt;
  std::string bytes;
  if (id.toi_class == INFO_CLASS_GENERIC && id.toi_id == ENTITY_LIST_ID) {
    for (DWORD i = 0; i < fake.interfaces.size(); ++i) Append(bytes, TDIEntityID{IF_ENTITY, i});
    Append(bytes, TDIEntityID{CO_TL_ENTITY, 0});
    Append(bytes, TDIEntityID{CL_NL_ENTITY, 0});
    Append(bytes, TDIEntityID{CL_NL_ENTITY, 1});
  } else if (id.toi_class == INFO_CLASS_GENERIC && id.toi_id == ENTITY_TYPE_ID) {
    const DWORD entity = id.toi_entity.tei_entity;
    // The second network-layer entity is IPX, which has no addresses of IP's.
    Append(bytes, entity == IF_ENTITY                                         ? DWORD{IF_MIB}
                  : entity == CL_NL_ENTITY && id.toi_entity.tei_instance == 0 ? DWORD{CL_NL_IP}
                                                                              : DWORD{CL_NL_IPX});
  } else if (id.toi_entity.tei_entity == IF_ENTITY) {
    const FakeInterface& face = fake.interfaces.at(id.toi_entity.tei_instance);
    bytes.assign(222, '\0');
    std::memcpy(&bytes[0], &face.index, 4);
    std::memcpy(&bytes[4], &face.type, 4);
    const DWORD physical_length = face.physical_address.size();
    std::memcpy(&bytes[16], &physical_length, 4);
    std::memcpy(&bytes[20], face.physical_address.data(),
                std::min<std::size_t>(physical_length, 8));
    const DWORD length = face.description.size();
    std::memcpy(&bytes[88], &length, 4);
    std::memcpy(&bytes[92], face.description.data(), std::min<std::size_t>(length, 130));
  } else if (id.toi_id == 1) {
    bytes.assign(92, '\0');
    const DWORD count = fake.addresses.size();
    std::memcpy(&bytes[84], &count, 4);
  } else {
    for (const FakeAddress& address : fake.addresses) {
      Append(bytes, address.address);
      Append(bytes, address.index);
      Append(bytes, address.mask);
      Append(bytes, DWORD{0xFFFFFFFF});  // broadcast
      Append(bytes, DWORD{65535});       // reassembly size
      Append(bytes, address.context);
    }
  }
  return bytes;
}

DWORD WINAPI FakeWsControl(DWORD protocol, DWORD action, void* request, DWORD* request_length,
                           void* response, DWORD* response_length) {
  if (protocol != 6 || action != 0 || *request_length != 36) return ERROR_INVALID_PARAMETER;
  TCP_REQUEST_QUERY_INFORMATION_EX query;
  std::memcpy(&query, request, sizeof query);
  const std::optional<std::string> answer = Answer(query);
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
