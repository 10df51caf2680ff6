#include "transport/proxy/proxy_settings.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/hex.h"
#include "tests/support/stored_secrets.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"
#include "tests/support/trace_capture.h"

namespace {

const QxStr kUserKey = "SOFTWARE\\Vantrell\\ProviderList\\acme\\users\\bob\\";
const QxStr kProxyKey = kUserKey + kProxySection;
const QxStr kTemporaryKey = kUserKey + kTemporaryProxySection;

constexpr std::int64_t kTicksPerMinute = 60LL * 10'000'000;

QxStr TimestampMinutesAgo(std::int64_t minutes) {
  QxFileTime now;
  now.SetNow();
  const std::uint64_t then = now.ToInt64() - minutes * kTicksPerMinute;
  return QxFileTime({static_cast<DWORD>(then), static_cast<DWORD>(then >> 32)}, 0).Format();
}

class ProxySettings : public testing::Test {
 protected:
  ProxySettings() { QxClearErrors(); }

  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
};

TEST_F(ProxySettings, WithoutARecordThereIsNoProxy) {
  QxProxySettings settings;
  settings.Load();
  EXPECT_EQ(settings.GetProtocol(), ProxyProtocol::kNone);
  EXPECT_EQ(settings.GetPort(), kDefaultProxyPort);
  EXPECT_FALSE(settings.GetUseForWinInet());
  EXPECT_EQ(settings.GetServer(), "");
  EXPECT_EQ(QxProxySettings::GetSection(), kProxySection);
}

TEST_F(ProxySettings, ReadsTheWholeRecord) {
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Protocol", "socks5");
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Server", "proxy.example");
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "Port", 0x10000 + 3128);
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "Authenticate", 1);
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Username", "proxyuser");
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Password",
               QwBytesToHex(EncipherAsTheAgent("proxy pass")));
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Timestamp", "01d2a4c4f0c0e000000");
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "Duration", 45);
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "ResolveRemote", 1);
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "ShowDialogOnFailure", 1);
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "ProbeOnFailure", "");
  SetRegDword(HKEY_CURRENT_USER, kProxyKey, "UseForWinINet", 1);

  QxProxySettings settings;
  settings.Load();
  EXPECT_EQ(settings.GetProtocol(), ProxyProtocol::kSocks5);
  EXPECT_EQ(settings.GetServer(), "proxy.example");
  EXPECT_EQ(settings.GetPort(), 3128);
  EXPECT_TRUE(settings.GetAuthenticate());
  EXPECT_EQ(settings.GetUsername(), "proxyuser");
  EXPECT_EQ(settings.GetPassword(), "proxy pass");
  EXPECT_EQ(settings.GetTimestamp(), "01d2a4c4f0c0e000000");
  EXPECT_EQ(settings.GetDuration(), 45u);
  EXPECT_TRUE(settings.GetResolveRemote());
  EXPECT_TRUE(settings.GetShowDialogOnFailure());
  EXPECT_FALSE(settings.GetProbeOnFailure());
  EXPECT_TRUE(settings.GetUseForWinInet());
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

// Every HTTP location reads the record, so a password that it can't use must fail none of them.
TEST_F(ProxySettings, AnEmptyOrUndecipherablePasswordIsLeftOutAndOnlyTraced) {
  const struct {
    const char* stored;
    bool traced;
  } cases[] = {
      {"", false},
      {"proxy pass", true},
      // Hexadecimal, but no whole block.
      {"0a1b", true},
  };
  for (const auto& c : cases) {
    SetRegString(HKEY_CURRENT_USER, kProxyKey, "Password", c.stored);
    const TraceCapture trace;
    QxProxySettings settings;
    settings.Load();
    EXPECT_EQ(settings.GetPassword(), "") << c.stored;
    EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty()) << c.stored;
    EXPECT_EQ(trace.GetText().find("Error decrypting data") != std::string::npos, c.traced)
        << c.stored;
  }
}

TEST_F(ProxySettings, NamesTheAgentsProtocols) {
  const struct {
    const char* name;
    ProxyProtocol protocol;
  } cases[] = {
      {"http", ProxyProtocol::kHttp},     {"HttpTunnel", ProxyProtocol::kHttp},
      {"SOCKS4", ProxyProtocol::kSocks4}, {"socks5", ProxyProtocol::kSocks5},
      {"SOCKS", ProxyProtocol::kNone},    {"", ProxyProtocol::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseProxyProtocol(c.name), c.protocol) << c.name;
}

TEST_F(ProxySettings, ATemporaryRecordLastsItsDuration) {
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Protocol", "HTTP");
  SetRegString(HKEY_CURRENT_USER, kTemporaryKey, "Protocol", "SOCKS4");
  const struct {
    std::optional<std::int64_t> minutes_ago;
    DWORD duration;
    bool temporary;
  } cases[] = {
      {10, 30, true},
      {10, 10, false},
      {10, 5, false},
      {std::nullopt, 30, false},
      // A time still to come keeps it until the duration has passed after that time.
      {-60, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.minutes_ago.value_or(9999) << " " << c.duration);
    RegKey::Open(HKEY_CURRENT_USER, kTemporaryKey, KEY_WRITE).DeleteValue("Timestamp");
    if (c.minutes_ago) {
      SetRegString(HKEY_CURRENT_USER, kTemporaryKey, "Timestamp",
                   TimestampMinutesAgo(*c.minutes_ago));
    }
    SetRegDword(HKEY_CURRENT_USER, kTemporaryKey, "Duration", c.duration);
    EXPECT_EQ(QxProxySettings::GetSection(), c.temporary ? kTemporaryProxySection : kProxySection);
    QxProxySettings settings;
    settings.Load();
    EXPECT_EQ(settings.GetProtocol(), c.temporary ? ProxyProtocol::kSocks4 : ProxyProtocol::kHttp);
  }
}

}  // namespace
