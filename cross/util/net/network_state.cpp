#include "cross/util/net/network_state.h"

#include <cstring>

#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/net/medium_state.h"
#include "cross/util/net/network_cards.h"
#include "cross/util/net/tdi_interfaces.h"

namespace {

constexpr char kNetClassKey[] =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
constexpr std::size_t kMaxClassSubkeyName = MAX_PATH;
// FireWire's IP adapter has an address and a medium, but reaches no server.
constexpr char kFireWireAdapter[] = "1394 Net Adapter";

// RASCONNA as the first releases of RAS laid it out, which every later one accepts.
constexpr DWORD kRasConnectionSize = 412;
constexpr DWORD kRasConnections = 20;

bool IsUsableAdapter(const QxAdapterInfo& info, const QxStr& device, const NetworkCalls& calls) {
  return info.ip_address != kNoIpAddress && QxIsAdapterConnected(device, calls);
}

}  // namespace

bool QxIsNetworkConnected(const NetworkCalls& calls) {
  if (QxIsLanConnected(calls)) return true;
  bool dial_up = false;
  QxIsDialUpConnected(dial_up, calls);
  return dial_up;
}

bool QxIsLanConnected(const NetworkCalls& calls) {
  if (calls.platform == Platform::kNt) return QxIsLanConnectedNT(calls);
  QxStr list;
  if (!QxGetNetworkCards(0, list, calls)) return false;
  bool connected = false;
  return QxIsLanConnected9x(connected, calls) && connected;
}

bool QxIsDialUpConnected(bool& connected, const NetworkCalls& calls) {
  connected = false;
  bool setting = false;
  if (QwGetUserSettingsBool(kDialUpSection, kDialUpSetting, setting) == ERROR_SUCCESS) {
    connected = setting;
    return true;
  }
  const RasBinding ras = calls.bind_ras();
  if (!ras.loaded) return false;
  if (!ras.enum_connections) {
    QxRaiseLastError();
    return false;
  }
  Bytes buffer(kRasConnectionSize * kRasConnections);
  std::memcpy(buffer.data(), &kRasConnectionSize, sizeof kRasConnectionSize);
  DWORD size = buffer.size();
  DWORD count = 0;
  connected = ras.enum_connections(buffer.data(), &size, &count) == ERROR_SUCCESS && count > 0;
  return true;
}

bool QxIsLanConnectedNT(const NetworkCalls& calls) {
  if (calls.platform != Platform::kNt) return false;
  for (DWORD index = 0;; ++index) {
    QxAdapterInfo info;
    if (QxEnumAdapter(info, index, calls) != ERROR_SUCCESS) return QxFindAdapterNT5(calls);
    if (info.description != kFireWireAdapter && IsUsableAdapter(info, info.service_name, calls)) {
      return true;
    }
  }
}

bool QxFindAdapterNT5(const NetworkCalls& calls) {
  const RegKey net_class = RegKey::Open(HKEY_LOCAL_MACHINE, kNetClassKey, KEY_READ);
  if (!net_class) return false;
  for (const QxStr& name : net_class.GetSubkeyNames()) {
    if (name.GetLength() > kMaxClassSubkeyName) continue;
    const std::optional<QxStr> instance =
        RegKey::Open(net_class.Get(), name, KEY_READ).ReadString("NetCfgInstanceId");
    if (!instance || instance->IsEmpty()) continue;
    QxAdapterInfo info;
    info.service_name = *instance;
    if (QxReadAdapterIp(info, calls) && IsUsableAdapter(info, *instance, calls)) return true;
  }
  return false;
}
