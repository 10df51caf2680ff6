#include "cross/util/net/network_cards.h"

#include <atomic>
#include <cstdlib>

#include "cross/util/config/reg_key.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kNtCardsKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
// Some NT 4 installations name the key in the singular.
constexpr char kNtCardKey[] = "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCard";
constexpr char k9xNetClassKey[] = "System\\CurrentControlSet\\Services\\Class\\Net";
constexpr char kTcpipInterfacesKey[] =
    "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
constexpr char kServicesKey[] = "SYSTEM\\CurrentControlSet\\Services\\";
constexpr char kServiceTcpipSubkey[] = "\\Parameters\\TcpIp";

constexpr DWORD kNotCounted = MAXDWORD;
constexpr std::size_t kMaxCardKeyName = 4095;
// The names that the enumeration by position reads.
constexpr DWORD kMaxIndexedCardName = 15;
// The lower bindings through which a Windows 9x adapter is a LAN card.
constexpr const char* kLanBindingValues[] = {"DefLower", "Lower", "LowerRange"};
constexpr const char* kLanMedia[] = {"ethernet", "tokenring"};
// The dial-up networking of one online service installs an adapter that is no card.
constexpr char kOnlineServiceAdapter[] = "AOL Adapter";
constexpr std::size_t kMaxIpAddressData = MAX_PATH;

std::atomic<DWORD> card_count = kNotCounted;

QxStr CutAdapterText(std::string_view text) { return QxStr(CutToLength(text, kAdapterTextLength)); }

QxStr ReadAdapterText(const RegKey& key, const char* name) {
  const std::optional<RegValue> value = key.Read(name);
  return value && value->type == REG_SZ ? CutAdapterText(value->ToText())
                                        : QxStr(kUnknownAdapterText);
}

void CountNtCards(const RegKey& cards, QxStr& list, DWORD& count) {
  for (const QxStr& name : cards.GetSubkeyNames()) {
    if (name.GetLength() > kMaxCardKeyName) continue;
    const RegKey card = RegKey::Open(cards.Get(), name, KEY_READ);
    const std::optional<RegValue> hidden = card.Read("Hidden");
    if (!hidden || hidden->ToDword() == 0) ++count;
    (list += card.ReadString("Description").value_or(QxStr())) += ';';
  }
}

bool IsLanAdapter9x(const RegKey& net_class, const QxStr& name) {
  const RegKey interfaces = RegKey::Open(net_class.Get(), name + "\\ndi\\interfaces", KEY_READ);
  for (const char* value : kLanBindingValues) {
    const std::optional<QxStr> binding = interfaces.ReadString(value);
    if (!binding) continue;
    for (const char* medium : kLanMedia) {
      if (EqualsNoCase(*binding, medium)) return true;
    }
  }
  return false;
}

void Count9xCards(const RegKey& net_class, QxStr& list, DWORD& count) {
  for (const QxStr& name : net_class.GetSubkeyNames()) {
    if (name.GetLength() > kMaxCardKeyName || !IsLanAdapter9x(net_class, name)) continue;
    const std::optional<QxStr> description =
        RegKey::Open(net_class.Get(), name, KEY_READ).ReadString("DriverDesc");
    if (!description || EqualsNoCase(*description, kOnlineServiceAdapter)) continue;
    ++count;
    (list += *description) += ';';
  }
}

}  // namespace

bool QxGetNetworkCards(DWORD flags, QxStr& list, const NetworkCalls& calls) {
  list.Empty();
  if (!(flags & kCountCardsAgain) && card_count != kNotCounted) return card_count != 0;
  card_count = 0;
  DWORD count = 0;
  if (calls.platform == Platform::kNt) {
    RegKey cards = RegKey::Open(HKEY_LOCAL_MACHINE, kNtCardsKey, KEY_READ);
    if (!cards) cards = RegKey::Open(HKEY_LOCAL_MACHINE, kNtCardKey, KEY_READ);
    if (!cards) return false;
    CountNtCards(cards, list, count);
  } else if (calls.platform == Platform::kWin9x) {
    const RegKey net_class = RegKey::Open(HKEY_LOCAL_MACHINE, k9xNetClassKey, KEY_READ);
    if (!net_class) return false;
    Count9xCards(net_class, list, count);
  }
  card_count = count;
  return count != 0;
}

QxStr QxGetNetCardsKeyPath(Platform platform) {
  switch (platform) {
    case Platform::kWin9x: return k9xNetClassKey;
    case Platform::kNt: return kNtCardsKey;
    default: return kUnknownAdapterText;
  }
}

DWORD QxReadAdapter(QxAdapterInfo& info, const QxStr& card, const NetworkCalls& calls) {
  info.title = info.description = info.service_name = kUnknownAdapterText;
  switch (calls.platform) {
    case Platform::kWin9x: return QxReadAdapter9x(info, card);
    case Platform::kNt: return QxReadAdapterNT(info, card, calls);
    default: return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

DWORD QxReadAdapter9x(QxAdapterInfo& info, const QxStr& card) {
  info.service_name = CutAdapterText(card);
  const RegKey net_class = RegKey::Open(HKEY_LOCAL_MACHINE, k9xNetClassKey, KEY_READ);
  if (!net_class) return net_class.GetStatus();
  const RegKey key = RegKey::Open(net_class.Get(), card, KEY_READ);
  info.description = ReadAdapterText(key, "DriverDesc");
  if (info.description == kUnknownAdapterText)
    info.description = ReadAdapterText(key, "DeviceDesc");
  return ERROR_SUCCESS;
}

DWORD QxReadAdapterNT(QxAdapterInfo& info, const QxStr& card, const NetworkCalls& calls) {
  const RegKey cards = RegKey::Open(HKEY_LOCAL_MACHINE, kNtCardsKey, KEY_READ);
  if (!cards) return cards.GetStatus();
  if (const RegKey key = RegKey::Open(cards.Get(), card, KEY_READ)) {
    info.service_name = ReadAdapterText(key, "ServiceName");
    info.description = ReadAdapterText(key, "Description");
    const std::optional<RegValue> title = key.Read("Title");
    info.title = title && title->type == REG_SZ
                     ? CutAdapterText(title->ToText())
                     : CutAdapterText(QxStr::Format("[%d] %s", std::atoi(card.c_str()),
                                                    info.description.c_str()));
  }
  QxReadAdapterIp(info, calls);
  return ERROR_SUCCESS;
}

DWORD QxEnumAdapterKey(QxAdapterInfo& info, DWORD index, const NetworkCalls& calls) {
  const RegKey cards =
      RegKey::Open(HKEY_LOCAL_MACHINE, QxGetNetCardsKeyPath(calls.platform), KEY_READ);
  if (!cards) return cards.GetStatus();
  char name[kMaxIndexedCardName + 1];
  DWORD length = sizeof name;
  const LSTATUS status =
      RegEnumKeyExA(cards.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
  if (status != ERROR_SUCCESS) return status;
  return QxReadAdapter(info, QxStr(name, length), calls);
}

bool QxReadAdapterIp(QxAdapterInfo& info, const NetworkCalls& calls) {
  const QxStr path = calls.vista_or_later ? kTcpipInterfacesKey + info.service_name
                                          : kServicesKey + info.service_name + kServiceTcpipSubkey;
  const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, path, KEY_READ);
  const std::optional<RegValue> dhcp = key.Read("EnableDHCP");
  const bool uses_dhcp = dhcp && dhcp->ToDword() != 0;
  // A REG_MULTI_SZ of addresses: the first is the card's.
  const std::optional<RegValue> address =
      key.Read(uses_dhcp ? "DhcpIPAddress" : "IPAddress", kMaxIpAddressData);
  const QxStr text = address ? CutAdapterText(address->ToText()) : QxStr();
  info.ip_address = text.IsEmpty() ? QxStr(kNoIpAddress) : text;
  return !text.IsEmpty();
}
