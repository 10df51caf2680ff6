// The network cards that the registry lists, and what it says of each: the names of its driver
// and its IPv4 address. Windows NT and Windows 9x keep them in different places.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/net/network_calls.h"
#include "cross/util/text/qx_str.h"

// Each text is cut to this many bytes.
inline constexpr std::size_t kAdapterTextLength = MAX_PATH;
inline constexpr char kUnknownAdapterText[] = "Unknown";
inline constexpr char kNoIpAddress[] = "0.0.0.0";

// Counts again instead of answering from the last count.
inline constexpr DWORD kCountCardsAgain = 1;

struct QxAdapterInfo {
  void Clear() { *this = {}; }

  QxStr description;
  QxStr title;
  QxStr service_name;
  QxStr ip_address;  // Dotted.
};

// Whether a card was counted. Only a count, which the first call or `kCountCardsAgain` makes,
// fills `list` with each card's description and ";", hidden cards of Windows NT included; later
// calls answer from that count and leave `list` empty.
bool QxGetNetworkCards(DWORD flags, QxStr& list, const NetworkCalls& calls = WindowsNetworkCalls());

// "Unknown" on a platform that is neither.
QxStr QxGetNetCardsKeyPath(Platform platform = WindowsNetworkCalls().platform);

// These give Win32 codes, ERROR_SUCCESS when the card was read; the texts that can't be read are
// "Unknown".
DWORD QxReadAdapter(QxAdapterInfo& info, const QxStr& card,
                    const NetworkCalls& calls = WindowsNetworkCalls());
inline DWORD QxReadAdapterEntry(QxAdapterInfo& info, const QxStr& card,
                                const NetworkCalls& calls = WindowsNetworkCalls()) {
  return QxReadAdapter(info, card, calls);
}
DWORD QxReadAdapterNT(QxAdapterInfo& info, const QxStr& card, const NetworkCalls& calls);
DWORD QxReadAdapter9x(QxAdapterInfo& info, const QxStr& card);
// The card of that position in the registry's order.
DWORD QxEnumAdapterKey(QxAdapterInfo& info, DWORD index,
                       const NetworkCalls& calls = WindowsNetworkCalls());
inline DWORD QxEnumAdapter(QxAdapterInfo& info, DWORD index,
                           const NetworkCalls& calls = WindowsNetworkCalls()) {
  return QxEnumAdapterKey(info, index, calls);
}

// The address of the card's service, fixed or from DHCP; "0.0.0.0" and false when it has none.
bool QxReadAdapterIp(QxAdapterInfo& info, const NetworkCalls& calls = WindowsNetworkCalls());
