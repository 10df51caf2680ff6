#include "cross/util/net/ping.h"

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test.h"

namespace {

const HANDLE kIcmpHandle = reinterpret_cast<HANDLE>(0x1c3f);

// What the stand-in ICMP answers, one entry per try: a round-trip time and a status, or none for
// a try that times out.
struct FakeIcmp {
  bool loaded = true;
  bool send_function = true;
  bool close_function = true;
  HANDLE handle = kIcmpHandle;
  std::vector<std::optional<std::pair<DWORD, ULONG>>> replies;
  std::size_t next = 0;
  std::vector<std::string> calls;
  std::optional<IPAddr> looked_up;
} icmp;

HANDLE WINAPI FakeCreateFile() { return icmp.handle; }

DWORD WINAPI FakeSendEcho(HANDLE handle, IPAddr address, void*, WORD size,
                          IP_OPTION_INFORMATION* options, void* reply, DWORD reply_size,
                          DWORD timeout) {
  icmp.calls.push_back(std::to_string(address) + " " + std::to_string(size) + " " +
                       std::to_string(options->Ttl) + " " + std::to_string(timeout));
  if (handle != kIcmpHandle || reply_size < sizeof(ICMP_ECHO_REPLY) + size + 8) return 0;
  const auto answer = icmp.next < icmp.replies.size() ? icmp.replies[icmp.next++] : std::nullopt;
  if (!answer) return 0;
  ICMP_ECHO_REPLY echo{};
  echo.Address = address;
  echo.RoundTripTime = answer->first;
  echo.Status = answer->second;
  std::memcpy(reply, &echo, sizeof echo);
  return 1;
}

BOOL WINAPI FakeCloseHandle(HANDLE handle) { return handle == kIcmpHandle; }

IcmpBinding FakeBind() {
  IcmpBinding binding;
  binding.loaded = icmp.loaded;
  if (!icmp.loaded) return binding;
  binding.create_file = FakeCreateFile;
  if (icmp.send_function) binding.send_echo = FakeSendEcho;
  if (icmp.close_function) binding.close_handle = FakeCloseHandle;
  return binding;
}

hostent* WSAAPI FakeLookUp(const char* name) {
  static in_addr address;
  static char* list[] = {reinterpret_cast<char*>(&address), nullptr};
  static hostent answer = {const_cast<char*>("host"), nullptr, AF_INET, 4, list};
  icmp.calls.push_back("look up " + std::string(name ? name : "(none)"));
  if (!icmp.looked_up) return nullptr;
  address.s_addr = *icmp.looked_up;
  return &answer;
}

const IcmpCalls kFakeCalls = {FakeBind, FakeLookUp};

class Ping : public testing::Test {
 protected:
  Ping() {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    icmp = {};
  }
  ~Ping() override { WSACleanup(); }
};

TEST_F(Ping, LoopbackAnswers) {
  QxPing ping;
  ASSERT_TRUE(ping.Open());
  ping.SetTries(2);
  ping.SetPause(10);
  ping.SetPayloadSize(100);
  EXPECT_TRUE(ping.Send("127.0.0.1"));
  EXPECT_EQ(ping.GetOutcome(), QxPing::kDone);
  EXPECT_EQ(ping.GetFailures(), 0);
  EXPECT_LE(ping.GetMinTime(), ping.GetMaxTime());
  EXPECT_LE(ping.GetAverageTime(), ping.GetMaxTime());
  // The largest payload fits the reply buffer.
  ping.SetPayloadSize(65535);
  EXPECT_EQ(ping.GetPayloadSize(), kMaxPingPayload);
  EXPECT_TRUE(ping.Send("127.0.0.1"));
  EXPECT_TRUE(ping.Close());
  EXPECT_EQ(ping.GetOutcome(), QxPing::kDone);
}

TEST_F(Ping, ThePayloadRepeatsThePrintableCharacters) {
  std::vector<std::uint8_t> payload(100);
  FillPingPayload(payload);
  std::string expected;
  for (char c = ' '; c <= '}'; ++c) expected += c;
  expected += " !\"#$%";
  EXPECT_EQ(AsText(payload), expected);
}

TEST_F(Ping, ResolvesAddressesAndNames) {
  icmp.looked_up = 0x0100007f;
  EXPECT_EQ(ResolvePingHost("127.0.0.2", FakeLookUp), 0x0200007fu);
  EXPECT_EQ(ResolvePingHost("255.255.255.255", FakeLookUp), INADDR_BROADCAST);
  EXPECT_THAT(icmp.calls, testing::IsEmpty());
  EXPECT_EQ(ResolvePingHost("0.0.0.0", FakeLookUp), 0x0100007fu);
  EXPECT_EQ(ResolvePingHost("a.host", FakeLookUp), 0x0100007fu);
  EXPECT_EQ(ResolvePingHost(nullptr, FakeLookUp), 0x0100007fu);
  EXPECT_THAT(icmp.calls,
              testing::ElementsAre("look up 0.0.0.0", "look up a.host", "look up (none)"));
  icmp.looked_up.reset();
  EXPECT_EQ(ResolvePingHost("no.such.host", FakeLookUp), std::nullopt);
}

TEST_F(Ping, EachTryCountsTowardsTheOutcome) {
  using Reply = std::optional<std::pair<DWORD, ULONG>>;
  const Reply lost;
  const struct {
    const char* name;
    int tries, failure_limit;
    std::vector<Reply> replies;
    bool result;
    QxPing::Outcome outcome;
    int failures;
    DWORD min, max, average;
  } cases[] = {
      {"one answer", 1, 1, {Reply({7, IP_SUCCESS})}, true, QxPing::kDone, 0, 7, 7, 7},
      {"one time-out", 1, 1, {lost}, false, QxPing::kNoAnswer, 1, 0, 0, 0},
      {"three answers",
       3,
       1,
       {Reply({4, 0}), Reply({10, 0}), Reply({1, 0})},
       true,
       QxPing::kDone,
       0,
       1,
       10,
       5},
      {"a lost first try within the limit",
       3,
       2,
       {lost, Reply({6, 0}), Reply({8, 0})},
       true,
       QxPing::kDone,
       1,
       6,
       8,
       4},
      {"the limit reached",
       3,
       2,
       {lost, Reply({6, 0}), lost},
       false,
       QxPing::kNoAnswer,
       2,
       6,
       6,
       0},
      {"unreachable",
       2,
       1,
       {Reply({3, IP_DEST_HOST_UNREACHABLE})},
       false,
       QxPing::kFailed,
       0,
       3,
       3,
       0},
      {"no tries", 0, 1, {Reply({3, 0})}, false, QxPing::kFailed, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    icmp = {};
    icmp.replies = c.replies;
    QxPing ping(kFakeCalls);
    ASSERT_TRUE(ping.Open());
    ping.SetTries(c.tries);
    ping.SetFailureLimit(c.failure_limit);
    ping.SetPause(0);
    EXPECT_EQ(ping.Send("127.0.0.1"), c.result);
    EXPECT_EQ(ping.GetOutcome(), c.outcome);
    EXPECT_EQ(ping.GetFailures(), c.failures);
    EXPECT_EQ(ping.GetMinTime(), c.min);
    EXPECT_EQ(ping.GetMaxTime(), c.max);
    EXPECT_EQ(ping.GetAverageTime(), c.average);
    // The defaults: 32 bytes, TTL 64, five seconds.
    const std::string each_try = std::to_string(0x0100007f) + " 32 64 5000";
    EXPECT_THAT(icmp.calls, testing::Each(each_try));
    EXPECT_LE(icmp.calls.size(), static_cast<std::size_t>(std::max(c.tries, 0)));
  }
}

TEST_F(Ping, MissingPiecesOfIcmpFail) {
  icmp.loaded = false;
  QxPing unloaded(kFakeCalls);
  EXPECT_FALSE(unloaded.Open());
  EXPECT_EQ(unloaded.GetOutcome(), QxPing::kFailed);
  EXPECT_FALSE(unloaded.Send("127.0.0.1"));

  icmp = {};
  icmp.handle = INVALID_HANDLE_VALUE;
  QxPing no_handle(kFakeCalls);
  EXPECT_FALSE(no_handle.Open());
  EXPECT_FALSE(no_handle.Send("127.0.0.1"));
  EXPECT_EQ(no_handle.GetOutcome(), QxPing::kFailed);

  icmp = {};
  icmp.send_function = false;
  icmp.close_function = false;
  QxPing no_send(kFakeCalls);
  ASSERT_TRUE(no_send.Open());
  EXPECT_FALSE(no_send.Send("no.such.host"));
  EXPECT_EQ(no_send.GetOutcome(), QxPing::kNotResolved);
  EXPECT_FALSE(no_send.Send("127.0.0.1"));
  EXPECT_EQ(no_send.GetOutcome(), QxPing::kFailed);
  EXPECT_FALSE(no_send.Close());
}

}  // namespace
