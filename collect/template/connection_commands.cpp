// "PingTest" and "TestConnect": whether a host answers an echo, and whether a TCP port of it takes
// a connection in time.
#include "collect/template/connection_commands.h"

#include "cross/util/base/win32.h"

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <memory>

#include "collect/template/temp_parser.h"
#include "cross/util/com/worker_thread.h"
#include "cross/util/net/ping.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kFieldSeparators[] = "|";
constexpr char kCimTypeUint32[] = "uint32";
constexpr char kAnswered[] = "1";
constexpr char kNoAnswer[] = "0";

constexpr long kMaxTtl = 255;
constexpr long kMaxPayload = 65535;
constexpr std::uint8_t kDefaultTtl = 64;
constexpr DWORD kDefaultPingTimeoutMs = 5000;
constexpr std::uint16_t kDefaultPayload = 32;
constexpr std::uint16_t kDefaultPort = 80;
constexpr DWORD kDefaultConnectTimeoutMs = 10000;
// Well past the 21 seconds after which Windows itself gives up on a connection.
constexpr DWORD kMaxTimeoutMs = 60000;

std::vector<QxStr> Fields(std::string_view text) {
  return QwSplitQuoted(text, kFieldSeparators).value_or(std::vector<QxStr>{});
}

std::string_view Field(const std::vector<QxStr>& fields, std::size_t index) {
  return index < fields.size() ? fields[index].View() : std::string_view();
}

// A number too large for a long is taken as the largest, not as what it wraps to.
long NumberField(const std::vector<QxStr>& fields, std::size_t index) {
  return ParseLongSaturated(Field(fields, index));
}

// These belong to the attempt: a worker that outlives its wait still has it to write to.
struct ConnectAttempt {
  QxStr host;
  std::uint16_t port;
  std::atomic<bool> connected = false;
};

struct PingAttempt {
  QxStr host;
  std::uint8_t ttl;
  DWORD timeout_ms;
  std::uint16_t payload;
  std::atomic<bool> answered = false;
};

void QxPingTestThread(PingAttempt& attempt) {
  QxPing ping;
  ping.SetTries(1);
  ping.SetTtl(attempt.ttl);
  ping.SetTimeout(attempt.timeout_ms);
  ping.SetPayloadSize(attempt.payload);
  // A ping that could not open fails its send.
  ping.Open();
  attempt.answered = ping.Send(attempt.host.c_str());
  ping.Close();
}

void QxTestConnectThread(ConnectAttempt& attempt) {
  in_addr address;
  address.s_addr = inet_addr(attempt.host.c_str());
  if (address.s_addr == INADDR_NONE) {
    const hostent* const host = gethostbyname(attempt.host.c_str());
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list[0]) return;
    address = *reinterpret_cast<const in_addr*>(host->h_addr_list[0]);
  }
  const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (connection == INVALID_SOCKET) return;
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  target.sin_port = htons(attempt.port);
  target.sin_addr = address;
  attempt.connected =
      connect(connection, reinterpret_cast<const sockaddr*>(&target), sizeof(target)) == 0;
  closesocket(connection);
}

}  // namespace

DWORD QxCommandTimeout(std::string_view field, DWORD fallback) {
  const long milliseconds = ParseLongSaturated(field);
  if (milliseconds <= 0) return fallback;
  return std::min(static_cast<DWORD>(milliseconds), kMaxTimeoutMs);
}

bool CKlTempParser::EvalPingTest(std::string_view text, QxTemplateValue& value) {
  value = {kNoAnswer, kCimTypeUint32};
  const std::vector<QxStr> fields = Fields(text);
  if (fields.size() < 2 || fields[1].IsEmpty()) return true;

  auto attempt = std::make_shared<PingAttempt>();
  attempt->host = fields[1];
  const long ttl = NumberField(fields, 2);
  attempt->ttl = ttl != 0 && ttl <= kMaxTtl ? static_cast<std::uint8_t>(ttl) : kDefaultTtl;
  attempt->timeout_ms = QxCommandTimeout(Field(fields, 3), kDefaultPingTimeoutMs);
  const long payload = NumberField(fields, 4);
  attempt->payload = payload != 0 && payload <= kMaxPayload ? static_cast<std::uint16_t>(payload)
                                                            : kDefaultPayload;
  const UniqueHandle worker = StartWorkerThread([attempt] { QxPingTestThread(*attempt); });
  if (!worker) return true;
  // The echo waits as long as its time-out, and the name's look-up for no set time: the page's
  // thread goes on with its messages meanwhile, and a late worker is left to end on its own.
  if (WaitForWorker(worker.Get(), attempt->timeout_ms) && attempt->answered) {
    value.text = kAnswered;
  }
  return true;
}

bool CKlTempParser::EvalTestConnect(std::string_view text, QxTemplateValue& value) {
  value = {kNoAnswer, kCimTypeUint32};
  const std::vector<QxStr> fields = Fields(text);
  if (fields.size() < 2 || fields[1].IsEmpty()) return true;

  const long port = NumberField(fields, 2);
  auto attempt = std::make_shared<ConnectAttempt>();
  attempt->host = fields[1];
  attempt->port = port != 0 ? static_cast<std::uint16_t>(port) : kDefaultPort;
  const UniqueHandle worker = StartWorkerThread([attempt] { QxTestConnectThread(*attempt); });
  if (!worker) return true;
  // A late worker is left to end on its own; it holds the DLL and its attempt until then.
  if (WaitForWorker(worker.Get(), QxCommandTimeout(Field(fields, 3), kDefaultConnectTimeoutMs)) &&
      attempt->connected) {
    value.text = kAnswered;
  }
  return true;
}
