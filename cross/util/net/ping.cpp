#include "cross/util/net/ping.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint8_t kFirstPayloadChar = ' ';
constexpr std::uint8_t kLastPayloadChar = '}';
constexpr char kBroadcastText[] = "255.255.255.255";

IcmpBinding BindIcmp() {
  IcmpBinding binding;
  binding.library = DynamicLibrary::LoadSystem("icmp.dll");
  binding.loaded = static_cast<bool>(binding.library);
  binding.library.Bind(binding.create_file, "IcmpCreateFile");
  binding.library.Bind(binding.send_echo, "IcmpSendEcho");
  binding.library.Bind(binding.close_handle, "IcmpCloseHandle");
  return binding;
}

}  // namespace

IcmpCalls& QxIcmpCalls() {
  static IcmpCalls calls = {BindIcmp, gethostbyname};
  return calls;
}

void FillPingPayload(std::span<std::uint8_t> payload) {
  std::uint8_t next = kFirstPayloadChar;
  for (std::uint8_t& byte : payload) {
    byte = next;
    next = next == kLastPayloadChar ? kFirstPayloadChar : next + 1;
  }
}

std::optional<IPAddr> ResolvePingHost(const char* host, decltype(gethostbyname)* look_up_host) {
  IPAddr address = 0;
  if (host) {
    address = inet_addr(host);
    // The broadcast address reads as the error value, so only its own text stands for it.
    if (address == INADDR_NONE && std::strcmp(host, kBroadcastText) != 0) address = 0;
  }
  if (address != 0) return address;
  const hostent* answer = look_up_host(host);
  if (!answer || !answer->h_addr_list || !answer->h_addr_list[0] ||
      answer->h_length != sizeof address) {
    return std::nullopt;
  }
  std::memcpy(&address, answer->h_addr_list[0], sizeof address);
  return address;
}

QxPing::QxPing(const IcmpCalls& calls) : calls_(calls) {}

QxPing::~QxPing() {
  if (handle_ != INVALID_HANDLE_VALUE) Close();
}

void QxPing::SetPayloadSize(std::uint16_t size) {
  payload_size_ = static_cast<std::uint16_t>(std::min<std::size_t>(size, kMaxPingPayload));
}

bool QxPing::Open() {
  if (handle_ != INVALID_HANDLE_VALUE) Close();
  outcome_ = kFailed;
  icmp_ = calls_.bind();
  if (!icmp_.loaded || !icmp_.create_file) return false;
  handle_ = icmp_.create_file();
  if (handle_ == INVALID_HANDLE_VALUE) return false;
  // All of it, so that a larger size set later sends the same pattern.
  FillPingPayload(payload_);
  outcome_ = kDone;
  return true;
}

bool QxPing::Send(const char* host) {
  outcome_ = kDone;
  failures_ = 0;
  max_time_ms_ = min_time_ms_ = average_time_ms_ = 0;
  const std::optional<IPAddr> address = ResolvePingHost(host, calls_.look_up_host);
  if (!address) return Fail(kNotResolved);
  if (handle_ == INVALID_HANDLE_VALUE || !icmp_.send_echo) return Fail(kFailed);
  // The average divides by the tries.
  if (tries_ < 1) return Fail(kFailed);

  IP_OPTION_INFORMATION options{};
  options.Ttl = ttl_;
  DWORD total_ms = 0;
  bool answered = false;
  for (int attempt = 0; attempt < tries_; ++attempt) {
    if (attempt > 0) SleepEx(pause_ms_, /*bAlertable=*/TRUE);
    const DWORD replies = icmp_.send_echo(handle_, *address, payload_.data(), payload_size_,
                                          &options, reply_.data(), reply_.size(), timeout_ms_);
    if (replies == 0) {
      if (++failures_ >= failure_limit_) return Fail(kNoAnswer);
      continue;
    }
    ICMP_ECHO_REPLY reply;
    std::memcpy(&reply, reply_.data(), sizeof reply);
    // The range starts at the first answer, so that a lost first try doesn't hold it at 0.
    min_time_ms_ = answered ? std::min(min_time_ms_, reply.RoundTripTime) : reply.RoundTripTime;
    max_time_ms_ = answered ? std::max(max_time_ms_, reply.RoundTripTime) : reply.RoundTripTime;
    answered = true;
    total_ms += reply.RoundTripTime;
    if (reply.Status != IP_SUCCESS) return Fail(kFailed);
  }
  average_time_ms_ = total_ms / tries_;
  return true;
}

bool QxPing::Close() {
  outcome_ = kFailed;
  if (!icmp_.close_handle) return false;
  const bool closed = icmp_.close_handle(handle_);
  handle_ = INVALID_HANDLE_VALUE;
  if (!closed) return false;
  icmp_ = {};
  outcome_ = kDone;
  return true;
}
