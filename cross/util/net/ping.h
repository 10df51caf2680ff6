// ICMP echo through ICMP.DLL: whether a host answers, and how fast. One ping runs at a time on a
// thread; objects on different threads share nothing.
#pragma once

#include "cross/util/base/win32.h"

#include <ipexport.h>
#include <winsock2.h>

#include <cstdint>
#include <span>

#include "cross/util/base/bytes.h"
#include "cross/util/base/dynamic_library.h"

inline constexpr std::size_t kMaxPingPayload = 8192;
// Room for one reply carrying the largest payload, and for an ICMP error message.
inline constexpr std::size_t kPingReplySize = sizeof(ICMP_ECHO_REPLY) + kMaxPingPayload + 8;

// ICMP.DLL's entry points, bound by name.
using IcmpCreateFileFunction = HANDLE WINAPI();
using IcmpSendEchoFunction = DWORD WINAPI(HANDLE icmp, IPAddr address, void* data, WORD size,
                                          IP_OPTION_INFORMATION* options, void* reply,
                                          DWORD reply_size, DWORD timeout_ms);
using IcmpCloseHandleFunction = BOOL WINAPI(HANDLE icmp);

struct IcmpBinding {
  DynamicLibrary library;  // Held while the handle is open.
  bool loaded = false;
  IcmpCreateFileFunction* create_file = nullptr;
  IcmpSendEchoFunction* send_echo = nullptr;
  IcmpCloseHandleFunction* close_handle = nullptr;
};

// What a ping calls, so that a test can answer for ICMP and the resolver.
struct IcmpCalls {
  IcmpBinding (*bind)() = nullptr;
  decltype(gethostbyname)* look_up_host = nullptr;
};

// Process-wide: Windows' ICMP and resolver, unless a test answers for them.
IcmpCalls& QxIcmpCalls();

// The characters from the blank to "}" in turn, again and again.
void FillPingPayload(std::span<std::uint8_t> payload);

// The address that a ping is sent to; none when the name doesn't resolve. No host, or
// "0.0.0.0", is looked up as a name.
std::optional<IPAddr> ResolvePingHost(const char* host, decltype(gethostbyname)* look_up_host);

class QxPing {
 public:
  enum Outcome { kNotResolved = 0, kFailed = 2, kNoAnswer = 3, kDone = 4 };

  explicit QxPing(const IcmpCalls& calls = QxIcmpCalls());
  QxPing(const QxPing&) = delete;
  QxPing& operator=(const QxPing&) = delete;
  ~QxPing();

  bool Open();
  // True when every try was answered with success. Needs WinSock started.
  bool Send(const char* host);
  bool Close();

  // Cut to kMaxPingPayload.
  void SetPayloadSize(std::uint16_t size);
  void SetTtl(std::uint8_t ttl) { ttl_ = ttl; }
  // Fewer than one makes Send fail.
  void SetTries(int tries) { tries_ = tries; }
  void SetTimeout(DWORD milliseconds) { timeout_ms_ = milliseconds; }
  void SetPause(DWORD milliseconds) { pause_ms_ = milliseconds; }
  // The tries without an answer after which Send gives up.
  void SetFailureLimit(int limit) { failure_limit_ = limit; }

  std::uint16_t GetPayloadSize() const { return payload_size_; }
  Outcome GetOutcome() const { return outcome_; }
  // Of the last Send, in milliseconds.
  int GetFailures() const { return failures_; }
  DWORD GetMaxTime() const { return max_time_ms_; }
  DWORD GetMinTime() const { return min_time_ms_; }
  DWORD GetAverageTime() const { return average_time_ms_; }

 private:
  bool Fail(Outcome outcome) {
    outcome_ = outcome;
    return false;
  }

  const IcmpCalls& calls_;
  IcmpBinding icmp_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  Bytes payload_ = Bytes(kMaxPingPayload);
  Bytes reply_ = Bytes(kPingReplySize);

  std::uint16_t payload_size_ = 32;
  std::uint8_t ttl_ = 64;
  int tries_ = 1;
  DWORD timeout_ms_ = 5000;
  DWORD pause_ms_ = 1000;
  int failure_limit_ = 1;

  Outcome outcome_ = kFailed;
  int failures_ = 0;
  DWORD max_time_ms_ = 0;
  DWORD min_time_ms_ = 0;
  DWORD average_time_ms_ = 0;
};
