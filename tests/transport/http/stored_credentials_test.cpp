// The credential round trip with the agent's own stores: the account store, the proxy record and
// the machine's stored proxy secrets, as the agent writes them. The account store is loaded once
// per process, so this is the only test of the program that reads it.
#include "cross/util/text/hex.h"
#include "tests/support/stored_secrets.h"
#include "tests/support/test_registry.h"
#include "tests/transport/http/http_fixture.h"

namespace {

const QxStr kMachineKey = "SOFTWARE\\Vantrell\\ProviderList\\acme";
const QxStr kUserKey = kMachineKey + "\\users\\bob\\";

TEST(StoredCredentials, AGetThroughTheAgentsProxyAnswersBothChallenges) {
  QxInitHttpTransport();
  // Started first: the registry of the test's own would take the server's certificate with it.
  Server().ClearRequests();
  const TestFolder folder;
  const TestContext context{
      {"ProviderId", "acme"}, {"UserName", "bob"}, {"TempRoot", folder.Path("temp\\")}};
  const TestRegistry registry;
  const SavedHttpCalls saved;
  QxHttpCalls().HttpSendRequestExA = nullptr;

  const QxStr proxy = kUserKey + kProxySection;
  SetRegString(HKEY_CURRENT_USER, proxy, "Protocol", "HTTP");
  SetRegString(HKEY_CURRENT_USER, proxy, "Server", "127.0.0.1");
  SetRegDword(HKEY_CURRENT_USER, proxy, "Port", Server().GetHttpPort());
  SetRegDword(HKEY_CURRENT_USER, proxy, "UseForWinINet", 1);
  SetRegData(HKEY_CURRENT_USER, kUserKey + kAccountsSection + "\\" + kAccountsSubkey,
             "http:\\\\" + Server().HttpHost(), REG_BINARY,
             AsText(EncipherAsTheAgent(std::string(kServerUser) + "\n" + kServerPassword)));
  SetRegString(HKEY_LOCAL_MACHINE, kMachineKey, "ProxyUsername",
               QwBytesToHex(EncipherAsTheAgent(kProxyUser)));
  SetRegString(HKEY_LOCAL_MACHINE, kMachineKey, "ProxyPassword",
               QwBytesToHex(EncipherAsTheAgent(kProxyPassword)));
  WriteFileBytes(Server().Files("both.txt"), "behind two doors");

  QxHttpObject object(Server().HttpUrl("auth/both.txt"));
  ASSERT_TRUE(object.GetLocalFile(folder.Path("both.txt")));
  EXPECT_EQ(folder.Read("both.txt"), "behind two doors");
  const std::vector<RecordedRequest> requests = Server().Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.front().status, 407);
  EXPECT_TRUE(requests.back().through_proxy);
  EXPECT_EQ(requests.back().proxy_user, kProxyUser);
  EXPECT_EQ(requests.back().user, kServerUser);
  EXPECT_EQ(requests.back().status, 200);
}

}  // namespace
