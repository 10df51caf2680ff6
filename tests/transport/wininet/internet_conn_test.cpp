#include "transport/wininet/internet_conn.h"

#include <thread>

#include "tests/support/test.h"
#include "tests/support/transport_sources.h"
#include "transport/http/http_calls.h"
#include "transport/http/http_transport.h"
#include "transport/wininet/wininet_library.h"

namespace {

TEST(WinInetVersion, OnlyAVersionAboveTheRefusedOneIsUsed) {
  const QxFixedVersion installed{MAKELONG(2, 8), MAKELONG(4, 3), 0};  // 8.2.3.4
  const struct {
    std::optional<std::string_view> refused;
    bool allowed;
  } cases[] = {
      {std::nullopt, true}, {"8.2.3.4", false}, {"8.2.3.3", true},
      {"8.2", true},        {"9", false},       {"8.2.3.5", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QxIsWinInetVersionAllowed(installed, c.refused), c.allowed)
        << c.refused.value_or("none");
  }
}

TEST(InternetSession, TheAgentsProxyOrTheBrowsersSettingsDecide) {
  agent_sources::AgentProxy none;
  agent_sources::AgentProxy agent;
  agent.protocol = ProxyProtocol::kHttp;
  agent.server = "relay.example";
  agent.port = 8080;
  agent.use_for_wininet = true;
  agent_sources::AgentProxy socks = agent;
  socks.protocol = ProxyProtocol::kSocks5;
  IEConnectionSettings manual;
  manual.manual_proxy = true;
  manual.proxy_server = "browser:3128";
  manual.bypass_list = "<local>";
  IEConnectionSettings automatic;
  automatic.auto_config_url = true;
  const struct {
    agent_sources::AgentProxy agent;
    std::optional<IEConnectionSettings> browser;
    bool connected;
    DWORD access;
    const char* proxy;
    const char* bypass;
  } cases[] = {
      {agent, manual, true, INTERNET_OPEN_TYPE_PROXY, "http=http://relay.example:8080", ""},
      {socks, automatic, true, INTERNET_OPEN_TYPE_PRECONFIG, "", ""},
      {socks, manual, true, INTERNET_OPEN_TYPE_DIRECT, "", ""},
      {none, automatic, false, INTERNET_OPEN_TYPE_PRECONFIG, "", ""},
      {none, manual, true, INTERNET_OPEN_TYPE_PROXY, "browser:3128", "<local>"},
      {none, std::nullopt, true, INTERNET_OPEN_TYPE_PRECONFIG, "", ""},
      {none, std::nullopt, false, INTERNET_OPEN_TYPE_DIRECT, "", ""},
  };
  for (const auto& c : cases) {
    const SessionChoice choice = QxChooseSession(c.agent, c.browser, c.connected);
    EXPECT_EQ(choice.access, c.access);
    EXPECT_EQ(choice.proxy, c.proxy);
    EXPECT_EQ(choice.bypass, c.bypass);
  }
}

// InternetConnectA reaches nothing until a request is sent, so no server is needed.
TEST(InternetSession, ConnectionsAreLentToTheThreadThatOpenedThem) {
  QxInitHttpTransport();
  const TestTransportSources sources;
  QxInternetConn connections("http:", 0);
  ASSERT_TRUE(connections.GetSession());
  const QxStr server = "127.0.0.1:8443";
  HINTERNET first = connections.AcquireHandle(server, "", "");
  HINTERNET second = connections.AcquireHandle(server, "", "");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  connections.ReleaseHandle(first, false);
  EXPECT_EQ(connections.AcquireHandle(server, "", ""), first);
  connections.ReleaseHandle(first, false);
  HINTERNET other = nullptr;
  std::thread([&] { other = connections.AcquireHandle(server, "", ""); }).join();
  EXPECT_NE(other, first);
  EXPECT_NE(other, second);

  // A closed handle is one that WinInet no longer knows.
  connections.ReleaseHandle(second, true);
  EXPECT_FALSE(QxWinInetSessionCalls().InternetCloseHandle(second));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(InternetSession, AServersPortOrTheDefaultIsConnectedTo) {
  QxInitHttpTransport();
  const TestTransportSources sources;
  const struct {
    const char* scheme;
    INTERNET_PORT default_port;
    const char* server;
    const char* url;
  } cases[] = {
      {"http:", 0, "127.0.0.1:8443", "http://127.0.0.1:8443/x"},
      {"http:", 0, "127.0.0.1", "http://127.0.0.1/x"},
      {"https:", INTERNET_DEFAULT_HTTPS_PORT, "127.0.0.1", "http://127.0.0.1:443/x"},
  };
  for (const auto& c : cases) {
    QxInternetConn connections(c.scheme, c.default_port);
    HINTERNET connection = connections.AcquireHandle(c.server, "", "");
    ASSERT_TRUE(connection);
    const HttpCalls& calls = QxHttpCalls();
    HINTERNET request =
        calls.HttpOpenRequestA(connection, "GET", "/x", nullptr, nullptr, nullptr, 0, 0);
    ASSERT_TRUE(request);
    char url[256] = {};
    DWORD size = sizeof url;
    EXPECT_TRUE(calls.InternetQueryOptionA(request, INTERNET_OPTION_URL, url, &size));
    EXPECT_STREQ(url, c.url) << c.server;
    calls.InternetCloseHandle(request);
    connections.ReleaseHandle(connection, true);
  }
}

}  // namespace
