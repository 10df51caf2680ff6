#include "transport/http/http_object.h"

#include <cstring>
#include <map>

#include "cross/util/location/unc_object.h"
#include "tests/support/test_registry.h"
#include "tests/support/trace_capture.h"
#include "tests/transport/http/http_fixture.h"
#include "transport/http/proxy_list.h"
#include "transport/https/https_object.h"

namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

TEST(HttpObjectParts, SplitsServerAndObjectPath) {
  const QxStr long_path = QxStr('a', 300);
  const struct {
    QxStr url;
    const char* server;
    QxStr object_path;
  } cases[] = {
      {"http://host:8080/one/two/file.txt", "host:8080", "/one/two/file.txt"},
      {"http://host/a/b.cgi?x=1&y=/2", "host", "/a/b.cgi?x=1&y=/2"},
      {"http:\\\\host\\dir\\name", "host", "/dir/name"},
      {"http://user:pa55@host:8080/a@b.txt", "host:8080", "/a@b.txt"},
      {"http://host/" + long_path, "host", "/" + long_path},
  };
  for (const auto& c : cases) {
    const QxHttpObject object(c.url);
    EXPECT_EQ(object.GetServer(), c.server) << c.url.c_str();
    EXPECT_EQ(object.GetObjectPath(), c.object_path) << c.url.c_str();
  }
}

TEST(HttpObjectParts, TheFactoryMakesHttpAndHttpsObjects) {
  QxInitHttpTransport();
  QxInitHttpTransport();
  const QxUncObjectPtr http("http://127.0.0.1/a");
  const QxUncObjectPtr https("HTTPS://127.0.0.1/a");
  ASSERT_TRUE(http && https);
  EXPECT_EQ(typeid(*http.Get()), typeid(QxHttpObject));
  EXPECT_EQ(typeid(*https.Get()), typeid(QxHttpsObject));
  EXPECT_FALSE(QxUncObjectPtr("gopher://127.0.0.1/a"));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrUnknownProtocol});
}

TEST(ProxyList, DropsPathsAndKeepsSchemes) {
  const struct {
    const char* list;
    std::optional<QxStr> cleaned;
  } cases[] = {
      {"http://proxy:80/path?q;https:\\\\secure:443/x", "http://proxy:80;https://secure:443"},
      {"SOCKS://s:1080/", "SOCKS://s:1080"},
      {"a:1;;b:2;", "a:1;b:2;"},
      // Bare hosts and ports, with or without a last separator, are clean already.
      {"a:1;b:2", std::nullopt},
      {"proxy:8080;other:3128;", std::nullopt},
      {"SOCKS://s:1080", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(QxCleanProxyList(c.list), c.cleaned) << c.list;
}

// The browser's settings as WinInet would give them, texts allocated as it allocates them.
struct BrowserProxy {
  static inline DWORD access = INTERNET_OPEN_TYPE_PROXY;
  static inline const char* server = nullptr;
  static inline const char* bypass = nullptr;

  static char* Copy(const char* text) {
    if (!text) return nullptr;
    char* copy = static_cast<char*>(GlobalAlloc(GMEM_FIXED, std::strlen(text) + 1));
    return std::strcpy(copy, text);
  }
  static BOOL WINAPI Query(HINTERNET, DWORD option, void* buffer, DWORD*) {
    if (option == INTERNET_OPTION_PROXY) {
      static_cast<INTERNET_PROXY_INFO*>(buffer)->dwAccessType = access;
      return TRUE;
    }
    auto* list = static_cast<INTERNET_PER_CONN_OPTION_LISTA*>(buffer);
    list->pOptions[0].Value.pszValue = Copy(bypass);
    list->pOptions[1].Value.pszValue = Copy(server);
    return TRUE;
  }
};

TEST(IEProxyServer, GivesTheBrowsersProxyWithACleanBypassList) {
  const SavedHttpCalls saved;
  QxHttpCalls().InternetQueryOptionA = BrowserProxy::Query;
  const struct {
    DWORD access;
    const char* server;
    const char* bypass;
    std::optional<std::pair<QxStr, QxStr>> proxy;
  } cases[] = {
      {INTERNET_OPEN_TYPE_PROXY, "relay:3128", "<local>",
       std::pair<QxStr, QxStr>{"relay:3128", "<local>"}},
      {INTERNET_OPEN_TYPE_PRECONFIG, nullptr, "http://inner/x",
       std::pair<QxStr, QxStr>{"", "http://inner"}},
      {INTERNET_OPEN_TYPE_PRECONFIG, nullptr, "inner;", std::nullopt},
      {INTERNET_OPEN_TYPE_DIRECT, "relay:3128", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    BrowserProxy::access = c.access;
    BrowserProxy::server = c.server;
    BrowserProxy::bypass = c.bypass;
    const std::optional<IEProxyServer> proxy = QxGetIEProxyServer();
    ASSERT_EQ(proxy.has_value(), c.proxy.has_value()) << c.access;
    if (proxy) {
      EXPECT_EQ(proxy->server, c.proxy->first);
      EXPECT_EQ(proxy->bypass, c.proxy->second);
    }
  }
}

TEST_F(HttpTest, ResponseTextIsKeptOnlyWhenAsked) {
  QxHttpObject quiet(Server().HttpUrl("status/404"));
  EXPECT_FALSE(quiet.GetLocalFile(folder_.Path("out")));
  EXPECT_EQ(quiet.GetStatusCode(), 404u);
  EXPECT_EQ(quiet.GetResponseText(), "");

  QxHttpObject keeping(Server().HttpUrl("status/404"));
  keeping.KeepResponse();
  EXPECT_FALSE(keeping.GetLocalFile(folder_.Path("out")));
  EXPECT_EQ(keeping.GetResponseText(), "status 404");
}

TEST_F(HttpTest, OfflineOnlyThisMachineIsTried) {
  sources_.SetOnline(false);
  QxHttpObject elsewhere("http://192.0.2.1/a");
  EXPECT_FALSE(elsewhere.Connect());
  WriteFileBytes(Server().Files("here.txt"), "here");
  QxHttpObject here(Server().HttpUrl("files/here.txt"));
  ASSERT_TRUE(here.GetLocalFile(folder_.Path("here.txt")));
  EXPECT_EQ(folder_.Read("here.txt"), "here");
  // HTTPS makes no exception for this machine.
  QxHttpsObject secure(Server().HttpsUrl("files/here.txt"));
  EXPECT_FALSE(secure.Connect());
}

// The machine's network state decides, and with it the agent's dial-up setting.
TEST(OnlineState, IsTheMachinesNetworkState) {
  const TestContext context{{"ProviderId", "acme"}, {"UserName", "bob"}};
  // Lists no network card, so only the setting can make the machine online.
  const TestRegistry registry;
  const QxStr key = "SOFTWARE\\Vantrell\\ProviderList\\acme\\users\\bob\\Qor Agent";
  SetRegDword(HKEY_CURRENT_USER, key, "isdialup", 1);
  EXPECT_TRUE(agent_sources::IsNetworkConnected());
  SetRegDword(HKEY_CURRENT_USER, key, "isdialup", 0);
  EXPECT_FALSE(agent_sources::IsNetworkConnected());
  EXPECT_FALSE(QxHttpObject("http://192.0.2.1/a").Connect());
}

// WinInet answers a challenge dependably only through HttpSendRequestA, so the round trip runs
// with the other route unbound. Once it has passed a host's challenge, WinInet sends the same
// credentials to that host unasked for the rest of the process: this test has the HTTPS side,
// which no other test of the program authenticates with.
TEST_F(HttpTest, AGetAnswersAChallengeWithTheStoredAccount) {
  const SavedHttpCalls saved;
  QxHttpCalls().HttpSendRequestExA = nullptr;
  WriteFileBytes(Server().Files("guarded.txt"), "guarded content");

  const TraceCapture trace;
  QxHttpsObject refused(Server().HttpsUrl("auth/guarded.txt"));
  EXPECT_FALSE(refused.GetLocalFile(folder_.Path("refused.txt")));
  EXPECT_EQ(refused.GetStatusCode(), 401u);
  EXPECT_FALSE(folder_.Has("refused.txt"));

  sources_.AddAccount(HttpsAccountKey(), "nobody", "wrong-secret");
  QxHttpsObject wrong(Server().HttpsUrl("auth/guarded.txt"));
  EXPECT_FALSE(wrong.GetLocalFile(folder_.Path("wrong.txt")));
  EXPECT_EQ(wrong.GetStatusCode(), 401u);

  sources_.AddAccount(HttpsAccountKey(), kServerUser, kServerPassword);
  Server().ClearRequests();
  QxHttpsObject object(Server().HttpsUrl("auth/guarded.txt"));
  ASSERT_TRUE(object.GetLocalFile(folder_.Path("guarded.txt")));
  EXPECT_EQ(folder_.Read("guarded.txt"), "guarded content");
  EXPECT_EQ(object.GetStatusCode(), 200u);
  const std::vector<RecordedRequest> requests = Server().Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests.front().status, 401);
  EXPECT_EQ(requests.back().status, 200);
  EXPECT_EQ(requests.back().user, kServerUser);
  EXPECT_EQ(requests.back().version, "HTTP/1.0");

  EXPECT_THAT(trace.GetText(), Not(HasSubstr("wrong-secret")));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr(kServerPassword)));
}

// The account that a URL names before its host is no part of the host, nor of any text. Its user
// is this machine's address, so that even a connection to the wrong host stays on loopback.
TEST_F(HttpTest, AUrlsAccountIsNeitherItsHostNorInItsTexts) {
  WriteFileBytes(Server().Files("named.txt"), "named content");
  const QxStr prefix = "http://127.0.0.1:url-secret@" + Server().HttpHost() + "/";
  const QxStr source = folder_.Write("report.cab", "report");
  const TraceCapture trace;
  QxHttpObject object(prefix + "files/named.txt");
  ASSERT_TRUE(object.GetLocalFile(folder_.Path("named.txt")));
  EXPECT_EQ(folder_.Read("named.txt"), "named content");
  QxHttpObject refused(prefix + "status/500");
  EXPECT_FALSE(refused.GetLocalFile(folder_.Path("refused.txt")));
  EXPECT_FALSE(refused.PutLocalFile(source));
  EXPECT_EQ(refused.GetStatusCode(), 500u);
  EXPECT_THAT(trace.GetText(), HasSubstr("server '" + std::string(Server().HttpHost()) + "'"));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr("url-secret")));
}

// The users that the second HTTP side, another server to the client, saw since the last clearing.
std::vector<std::string> UsersOfTheOtherServer() {
  std::vector<std::string> users;
  for (const RecordedRequest& request : Server().Requests()) {
    if (request.port == Server().GetOtherHttpPort()) users.push_back(request.user);
  }
  return users;
}

// WinInet would take the connection's account along a redirect to another server, and answer
// that server's challenge with it. The challenges go through HttpSendRequestA, for the reason
// given above.
TEST_F(HttpTest, AStoredAccountGoesToItsOwnServerAlone) {
  const SavedHttpCalls saved;
  QxHttpCalls().HttpSendRequestExA = nullptr;
  WriteFileBytes(Server().Files("own.txt"), "own content");
  sources_.AddAccount(HttpAccountKey(), kServerUser, kServerPassword);
  const QxStr elsewhere = QxStr::Format("127.0.0.1:%d/auth/own.txt", Server().GetOtherHttpPort());
  QxHttpObject redirected(
      Server().HttpUrl(QxStr::Format("redirect/%d/auth/own.txt", Server().GetOtherHttpPort())));
  EXPECT_FALSE(redirected.GetLocalFile(folder_.Path("redirected.txt")));
  EXPECT_EQ(redirected.GetStatusCode(), 307u);
  EXPECT_EQ(redirected.GetFailureText(), "status 307, redirected to [http://" + elsewhere + "]");
  EXPECT_FALSE(folder_.Has("redirected.txt"));
  EXPECT_FALSE(redirected.PutLocalFile(folder_.Write("report.cab", "report")));
  EXPECT_EQ(UsersOfTheOtherServer(), std::vector<std::string>{});

  // The same server, by its own URL or by a path, is followed with the account.
  for (const QxStr& path :
       {QxStr("auth/own.txt"), QxStr::Format("redirect/%d/auth/own.txt", Server().GetHttpPort()),
        QxStr("moved/auth/own.txt")}) {
    Server().ClearRequests();
    QxHttpObject own(Server().HttpUrl(path));
    ASSERT_TRUE(own.GetLocalFile(folder_.Path("own.txt"))) << path.c_str();
    EXPECT_EQ(folder_.Read("own.txt"), "own content");
    EXPECT_EQ(Server().Requests().back().user, kServerUser);
    EXPECT_EQ(Server().Requests().back().path, "/auth/own.txt");
  }
}

TEST_F(HttpTest, ARedirectWithAStoredAccountEndsAfterItsHops) {
  WriteFileBytes(Server().Files("far.txt"), "far content");
  sources_.AddAccount(HttpAccountKey(), kServerUser, kServerPassword);
  const auto chain = [](int hops) {
    QxStr path;
    for (int hop = 0; hop < hops; ++hop)
      path += QxStr::Format("redirect/%d/", Server().GetHttpPort());
    return path + "files/far.txt";
  };
  QxHttpObject followed(Server().HttpUrl(chain(kMaxRedirects)));
  ASSERT_TRUE(followed.GetLocalFile(folder_.Path("far.txt")));
  EXPECT_EQ(folder_.Read("far.txt"), "far content");
  QxHttpObject stopped(Server().HttpUrl(chain(kMaxRedirects + 1)));
  EXPECT_FALSE(stopped.GetLocalFile(folder_.Path("stopped.txt")));
  EXPECT_EQ(stopped.GetFailureText(),
            "status 307, redirected to [" + Server().HttpUrl(chain(0)) + "]");
}

TEST_F(HttpTest, AGetThroughTheAgentsProxyAnswersItsChallenge) {
  const SavedHttpCalls saved;
  QxHttpCalls().HttpSendRequestExA = nullptr;
  WriteFileBytes(Server().Files("relayed.txt"), "relayed content");
  agent_sources::AgentProxy proxy;
  proxy.protocol = ProxyProtocol::kHttp;
  proxy.server = "127.0.0.1";
  proxy.port = static_cast<WORD>(Server().GetHttpPort());
  proxy.use_for_wininet = true;
  sources_.SetProxy(proxy);
  const QxStr url = Server().HttpUrl("files/relayed.txt");

  QxHttpObject without(url);
  EXPECT_FALSE(without.GetLocalFile(folder_.Path("without.txt")));
  EXPECT_EQ(without.GetStatusCode(), 407u);

  QxHttpObject object(url);
  object.SetProxyCredentials(kProxyUser, kProxyPassword);
  Server().ClearRequests();
  ASSERT_TRUE(object.GetLocalFile(folder_.Path("relayed.txt")));
  EXPECT_EQ(folder_.Read("relayed.txt"), "relayed content");
  const std::vector<RecordedRequest> requests = Server().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_TRUE(requests.back().through_proxy);
  EXPECT_EQ(requests.back().proxy_user, kProxyUser);
}

TEST_F(HttpTest, AGetThatAnExplicitProxyLeavesUnansweredGoesDirectOnce) {
  WriteFileBytes(Server().Files("direct.txt"), "direct content");
  agent_sources::AgentProxy proxy;
  proxy.protocol = ProxyProtocol::kHttp;
  // Nothing listens on port 9 of this machine.
  proxy.server = "127.0.0.1";
  proxy.port = 9;
  proxy.use_for_wininet = true;
  sources_.SetProxy(proxy);
  QxHttpObject object(Server().HttpUrl("files/direct.txt"));
  ASSERT_TRUE(object.GetLocalFile(folder_.Path("direct.txt")));
  EXPECT_EQ(folder_.Read("direct.txt"), "direct content");
  ASSERT_EQ(Server().Requests().size(), 1u);
  EXPECT_FALSE(Server().Requests()[0].through_proxy);
}

// A request whose answers are scripted: each send takes the next status.
struct ScriptedSends {
  static inline std::vector<DWORD> statuses;
  static inline std::vector<bool> with_body;
  static inline bool force_retry_first = false;

  static BOOL WINAPI SendEx(HINTERNET, INTERNET_BUFFERSA* in, INTERNET_BUFFERSA*, DWORD,
                            DWORD_PTR) {
    with_body.push_back(in != nullptr);
    return TRUE;
  }
  static BOOL WINAPI End(HINTERNET, INTERNET_BUFFERSA*, DWORD, DWORD_PTR) {
    if (force_retry_first && with_body.size() == 1) {
      SetLastError(ERROR_INTERNET_FORCE_RETRY);
      return FALSE;
    }
    return TRUE;
  }
  static BOOL WINAPI Query(HINTERNET, DWORD, void* buffer, DWORD*, DWORD*) {
    *static_cast<DWORD*>(buffer) = statuses[std::min(with_body.size(), statuses.size()) - 1];
    return TRUE;
  }
};

TEST(HttpSends, RetriesAndPrimingFollowTheAnswers) {
  const SavedHttpCalls saved;
  QxHttpCalls().HttpSendRequestExA = ScriptedSends::SendEx;
  QxHttpCalls().HttpEndRequestA = ScriptedSends::End;
  QxHttpCalls().HttpQueryInfoA = ScriptedSends::Query;
  INTERNET_BUFFERSA buffers{};
  const struct {
    std::vector<DWORD> statuses;
    bool force_retry_first;
    bool primed;
    DWORD status;
    std::vector<bool> with_body;
  } cases[] = {
      {{401, 407, 401, 200}, false, false, 401, {true, true, true}},
      {{407, 200}, false, false, 200, {true, true}},
      {{0, 200}, true, false, 200, {true, true}},
      {{401, 200}, false, true, 200, {false, false, true}},
      {{200}, false, true, 200, {false, true}},
  };
  for (const auto& c : cases) {
    ScriptedSends::statuses = c.statuses;
    ScriptedSends::with_body.clear();
    ScriptedSends::force_retry_first = c.force_retry_first;
    DWORD status = 0;
    EXPECT_TRUE(c.primed
                    ? QxHttpObject::SendRequestExPrimed(nullptr, &buffers, nullptr, 0, 0, &status)
                    : QxHttpObject::SendRequestEx(nullptr, &buffers, nullptr, 0, 0, &status));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ScriptedSends::with_body, c.with_body);
  }
}

// The record of options that a handle was given.
struct RecordedOptions {
  static inline std::map<DWORD, std::string> options;

  static BOOL WINAPI Set(HINTERNET, DWORD option, void* value, DWORD) {
    options[option] = static_cast<const char*>(value);
    return TRUE;
  }
};

TEST(ProxyCredentials, ComeFromTheObjectOrTheMachineSettings) {
  const TestContext context{{"ProviderId", "acme"}};
  const TestRegistry registry;
  TestTransportSources sources;
  const SavedHttpCalls saved;
  QxHttpCalls().InternetSetOptionA = RecordedOptions::Set;
  RecordedOptions::options.clear();

  QxHttpObject bare("http://127.0.0.1/a");
  EXPECT_FALSE(bare.ApplyProxyCredentials(nullptr));
  EXPECT_THAT(RecordedOptions::options, IsEmpty());

  const QxStr key = "SOFTWARE\\Vantrell\\ProviderList\\acme";
  SetRegString(HKEY_LOCAL_MACHINE, key, "ProxyUsername", "0a1b");
  SetRegString(HKEY_LOCAL_MACHINE, key, "ProxyPassword", "2c3d");
  sources.AddSecret("0a1b", "stored-user");
  sources.AddSecret("2c3d", "stored-secret");
  QxHttpObject stored("http://127.0.0.1/a");
  EXPECT_TRUE(stored.ApplyProxyCredentials(nullptr));
  EXPECT_EQ(RecordedOptions::options[INTERNET_OPTION_PROXY_USERNAME], "stored-user");
  EXPECT_EQ(RecordedOptions::options[INTERNET_OPTION_PROXY_PASSWORD], "stored-secret");

  QxHttpObject given("http://127.0.0.1/a");
  given.SetProxyCredentials("given-user", "given-secret");
  EXPECT_TRUE(given.ApplyProxyCredentials(nullptr));
  EXPECT_EQ(RecordedOptions::options[INTERNET_OPTION_PROXY_USERNAME], "given-user");
}

TEST_F(HttpTest, TestAuthenticationGivesTheStatusOrTheSystemError) {
  WriteFileBytes(Server().Files("probe.txt"), "probe");
  const TraceCapture trace;
  QxHttpObject object(Server().HttpUrl("auth/probe.txt"));
  EXPECT_EQ(
      object.TestAuthentication(folder_.Path("good.txt"), kServerUser, kServerPassword, "", ""),
      200u);
  EXPECT_EQ(folder_.Read("good.txt"), "probe");
  QxHttpObject refused(Server().HttpUrl("auth/probe.txt"));
  EXPECT_EQ(refused.TestAuthentication(folder_.Path("bad.txt"), "intruder", "guess-word", "", ""),
            401u);
  EXPECT_EQ(refused.GetStatusCode(), 401u);

  // Nothing listens on port 9 of this machine.
  QxHttpObject unreachable("http://127.0.0.1:9/probe.txt");
  EXPECT_EQ(unreachable.TestAuthentication(folder_.Path("none.txt"), "u", "p", "", ""),
            static_cast<DWORD>(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr("guess-word")));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr(kServerPassword)));
}

}  // namespace
