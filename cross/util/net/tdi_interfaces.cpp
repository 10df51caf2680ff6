#include "cross/util/net/tdi_interfaces.h"

#include <algorithm>

namespace {

constexpr DWORD kTcpProtocol = 6;
constexpr DWORD kWsControlQuery = 0;  // WSCNTL_TCPIP_QUERY_INFO

constexpr DWORD kIfMibStatsId = 1;
constexpr DWORD kIpMibStatsId = 1;
constexpr DWORD kIpMibAddressTableId = 0x102;
constexpr DWORD kSoftwareLoopbackType = 24;
constexpr char kDialUpAdapter[] = "PPP Adapter.";

constexpr std::size_t kEntityListSize = 256;
constexpr std::size_t kEntityTypeSize = 4;

// An interface's MIB-II entry: its fixed fields, then the description.
constexpr std::size_t kIfEntrySize = 222;
constexpr std::size_t kIfIndex = 0;
constexpr std::size_t kIfType = 4;
constexpr std::size_t kIfPhysicalAddressLength = 16;
constexpr std::size_t kIfPhysicalAddress = 20;
constexpr std::size_t kIfDescriptionLength = 88;
constexpr std::size_t kIfDescription = 92;

// The IP statistics, whose address count tells how large the address table is.
constexpr std::size_t kIpStatsSize = 92;
constexpr std::size_t kIpStatsAddressCount = 84;
// No stack has more; a larger count is taken as a failing query.
constexpr DWORD kMaxTdiAddresses = 4096;

constexpr std::size_t kAddressEntrySize = 24;
constexpr std::size_t kAddressAddress = 0;
constexpr std::size_t kAddressIndex = 4;
constexpr std::size_t kAddressMask = 8;
// After the broadcast address and the reassembly size.
constexpr std::size_t kAddressContext = 20;

static_assert(sizeof(TCP_REQUEST_QUERY_INFORMATION_EX) == 36);

// The bytes that the stack wrote, or none when the query failed.
std::optional<Bytes> Query(WsControlFunction* ws_control, const TDIEntityID& entity,
                           DWORD info_class, DWORD id, std::size_t size) {
  TCP_REQUEST_QUERY_INFORMATION_EX request{};
  request.ID.toi_entity = entity;
  request.ID.toi_class = info_class;
  request.ID.toi_type = INFO_TYPE_PROVIDER;
  request.ID.toi_id = id;
  DWORD request_length = sizeof request;
  Bytes response(size);
  DWORD response_length = size;
  if (ws_control(kTcpProtocol, kWsControlQuery, &request, &request_length, response.data(),
                 &response_length) != NO_ERROR) {
    return std::nullopt;
  }
  response.resize(std::min<std::size_t>(response_length, size));
  return response;
}

std::optional<DWORD> QueryEntityType(WsControlFunction* ws_control, const TDIEntityID& entity) {
  const std::optional<Bytes> type =
      Query(ws_control, entity, INFO_CLASS_GENERIC, ENTITY_TYPE_ID, kEntityTypeSize);
  if (!type) return std::nullopt;
  return ByteReader(*type).Read<DWORD>(0).value_or(0);
}

DWORD ReadDword(const ByteReader& reader, std::size_t offset) {
  return reader.Read<DWORD>(offset).value_or(0);
}

QxTdiInterface ParseInterface(const ByteReader& entry) {
  QxTdiInterface record;
  record.index = ReadDword(entry, kIfIndex);
  record.type = ReadDword(entry, kIfType);
  const ByteView bytes = entry.GetBytes();
  const std::size_t physical = std::min<std::size_t>(
      {ReadDword(entry, kIfPhysicalAddressLength), kMaxTdiPhysicalAddress,
       bytes.size() > kIfPhysicalAddress ? bytes.size() - kIfPhysicalAddress : 0});
  record.physical_address.assign(bytes.begin() + kIfPhysicalAddress,
                                 bytes.begin() + kIfPhysicalAddress + physical);
  if (bytes.size() > kIfDescription) {
    const std::size_t length =
        std::min<std::size_t>({ReadDword(entry, kIfDescriptionLength), kMaxTdiDescription,
                               bytes.size() - kIfDescription});
    const std::string_view text = AsText(bytes.subspan(kIfDescription, length));
    record.description = text.substr(0, text.find('\0'));
  }
  return record;
}

bool ReadInterface(WsControlFunction* ws_control, const TDIEntityID& entity,
                   QxTdiInterfaces& interfaces) {
  const std::optional<DWORD> type = QueryEntityType(ws_control, entity);
  if (!type) return false;
  if (*type != IF_MIB) return true;
  const std::optional<Bytes> entry =
      Query(ws_control, entity, INFO_CLASS_PROTOCOL, kIfMibStatsId, kIfEntrySize);
  if (!entry) return false;
  QxTdiInterface record = ParseInterface(ByteReader(*entry));
  if (record.type != kSoftwareLoopbackType) interfaces.push_front(std::move(record));
  return true;
}

bool ReadAddresses(WsControlFunction* ws_control, const TDIEntityID& entity,
                   QxTdiInterfaces& interfaces) {
  const std::optional<DWORD> type = QueryEntityType(ws_control, entity);
  if (!type) return false;
  if (*type != CL_NL_IP) return true;
  const std::optional<Bytes> stats =
      Query(ws_control, entity, INFO_CLASS_PROTOCOL, kIpMibStatsId, kIpStatsSize);
  if (!stats || stats->size() != kIpStatsSize) return false;
  const DWORD count = ReadDword(ByteReader(*stats), kIpStatsAddressCount);
  if (count == 0) return true;
  if (count > kMaxTdiAddresses) return false;
  const std::optional<Bytes> table = Query(ws_control, entity, INFO_CLASS_PROTOCOL,
                                           kIpMibAddressTableId, count * kAddressEntrySize);
  if (!table) return false;
  const ByteReader reader(*table);
  for (std::size_t offset = 0; offset + kAddressEntrySize <= table->size();
       offset += kAddressEntrySize) {
    const DWORD index = ReadDword(reader, offset + kAddressIndex);
    for (QxTdiInterface& record : interfaces) {
      if (record.index != index) continue;
      QxTdiAddAddress(record.addresses, ReadDword(reader, offset + kAddressAddress),
                      ReadDword(reader, offset + kAddressMask),
                      ReadDword(reader, offset + kAddressContext));
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<TDIEntityID>> QxTdiListEntities(WsControlFunction* ws_control) {
  const std::optional<Bytes> list =
      Query(ws_control, {GENERIC_ENTITY, 0}, INFO_CLASS_GENERIC, ENTITY_LIST_ID, kEntityListSize);
  if (!list) return std::nullopt;
  std::vector<TDIEntityID> entities(list->size() / sizeof(TDIEntityID));
  std::copy_n(list->begin(), entities.size() * sizeof(TDIEntityID),
              reinterpret_cast<std::uint8_t*>(entities.data()));
  return entities;
}

std::optional<QxTdiInterfaces> QxTdiReadInterfaces(WsControlFunction* ws_control) {
  const std::optional<std::vector<TDIEntityID>> entities = QxTdiListEntities(ws_control);
  if (!entities) return std::nullopt;
  QxTdiInterfaces interfaces;
  for (const TDIEntityID& entity : *entities) {
    if (entity.tei_entity == IF_ENTITY && !ReadInterface(ws_control, entity, interfaces)) {
      return std::nullopt;
    }
  }
  for (const TDIEntityID& entity : *entities) {
    if (entity.tei_entity == CL_NL_ENTITY && !ReadAddresses(ws_control, entity, interfaces)) {
      return std::nullopt;
    }
  }
  return interfaces;
}

QxTdiAddress& QxTdiAddAddress(std::forward_list<QxTdiAddress>& list, DWORD address, DWORD mask,
                              DWORD context) {
  return list.emplace_front(QxTdiAddress{address, mask, context});
}

bool QxIsLanConnected9x(bool& connected, const NetworkCalls& calls) {
  if (calls.platform == Platform::kNt) return false;
  connected = false;
  WsControlFunction* const ws_control = calls.find_ws_control ? calls.find_ws_control() : nullptr;
  if (!ws_control) return false;
  const std::optional<QxTdiInterfaces> interfaces = QxTdiReadInterfaces(ws_control);
  if (!interfaces) return false;
  connected = std::any_of(interfaces->begin(), interfaces->end(), [](const QxTdiInterface& i) {
    return i.description != kDialUpAdapter &&
           std::any_of(i.addresses.begin(), i.addresses.end(),
                       [](const QxTdiAddress& a) { return a.address != 0; });
  });
  return true;
}
