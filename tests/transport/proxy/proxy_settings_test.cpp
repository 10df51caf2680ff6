#include "transport/proxy/proxy_settings.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/file_time.h"
#include "cross/util/text/hex.h"
#include "tests/support/stored_secrets.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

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

  // A password that does not decipher is left empty, and said so.
  SetRegString(HKEY_CURRENT_USER, kProxyKey, "Password", "proxy pass");
  settings.Load(QxStr(kProxySection));
  EXPECT_EQ(settings.GetPassword(), "");
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(kErrDecrypt));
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
