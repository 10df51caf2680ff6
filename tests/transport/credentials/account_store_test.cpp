#include "transport/credentials/account_store.h"

#include "tests/support/stored_secrets.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kAccountsKey =
    "SOFTWARE\\Vantrell\\ProviderList\\acme\\users\\bob\\Qor Agent\\Accounts";

class Accounts : public testing::Test {
 protected:
  void Store(const QxStr& name, std::string_view plain) {
    SetRegData(HKEY_CURRENT_USER, kAccountsKey, name, REG_BINARY,
               AsText(EncipherAsTheAgent(plain)));
  }

  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
  QxAccountStore store_;
};

TEST_F(Accounts, KeysAreTheProtocolAndHostOfAUrl) {
  const struct {
    const char* url;
    const char* key;
  } cases[] = {
      {"https://host.example:8443/upload/a.cab", "https:\\\\host.example:8443"},
      {"http://host.example/", "http:\\\\host.example"},
      {"http:\\\\host.example\\", "http:\\\\host.example"},
      {"HTTP://Host", "HTTP:\\\\Host"},
      {"http://user:pass@host.example:8080/a", "http:\\\\host.example:8080"},
  };
  for (const auto& c : cases) EXPECT_EQ(QxAccountKeyFromUrl(c.url), c.key) << c.url;
  EXPECT_EQ(QxAccountKeyFromUrl("http://" + QxStr('h', 300)).GetLength(), kMaxAccountText);
}

TEST_F(Accounts, FindsTheAccountOfAUrlByHostAndPort) {
  Store("https:\\\\host.example:8443", "alice\nport secret");
  Store("HTTPS:\\\\HOST.EXAMPLE", "carol\nno port");
  Store("http:\\\\bare", "no line feed");
  const QxAuthenticationMgr manager(store_);

  std::optional<QxAccount> account = manager.GetCredentials("https://host.example:8443/up/a.cab");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "alice");
  EXPECT_EQ(account->password, "port secret");
  account = manager.GetCredentials("https://host.example/up/a.cab");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "carol");
  account = manager.GetCredentials("http://bare/");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->user, "");
  EXPECT_EQ(account->password, "");
  EXPECT_FALSE(manager.GetCredentials("https://host.example:444/"));
  EXPECT_FALSE(manager.GetCredentials("http://host.example:8443/"));
}

TEST_F(Accounts, SkipsValuesThatAreNoAccounts) {
  Store("http:\\\\good", "erin\npw");
  Store("http:\\\\uneven", "x");
  SetRegData(HKEY_CURRENT_USER, kAccountsKey, "http:\\\\uneven", REG_BINARY, "1234567");
  SetRegData(HKEY_CURRENT_USER, kAccountsKey, "http:\\\\garbled", REG_BINARY, "12345678");
  SetRegString(HKEY_CURRENT_USER, kAccountsKey, "http:\\\\text",
               QxStr(AsText(EncipherAsTheAgent("a\nb"))));
  SetRegData(HKEY_CURRENT_USER, kAccountsKey, "http:\\\\huge", REG_BINARY,
             AsText(EncipherAsTheAgent(std::string(kMaxBinarySetting, 'x'))));
  // Longer than an account's plain text can be.
  Store("http:\\\\long", "frank\n" + std::string(300, 'p'));

  QxBinarySettings values;
  ASSERT_TRUE(QxReadBinarySettings("Qor Agent", "Accounts", values));
  EXPECT_EQ(values.size(), 4u);
  EXPECT_FALSE(values.contains("http:\\\\huge"));
  EXPECT_FALSE(values.contains("http:\\\\text"));

  EXPECT_TRUE(store_.Find("http://good"));
  EXPECT_FALSE(store_.Find("http://uneven"));
  EXPECT_FALSE(store_.Find("http://garbled"));
  EXPECT_FALSE(store_.Find("http://long"));
}

TEST_F(Accounts, AStoreWithoutAccountsStaysAsItWasLoaded) {
  QxBinarySettings values;
  EXPECT_FALSE(QxReadBinarySettings("", "Accounts", values));
  EXPECT_FALSE(store_.Find("http://good"));
  // Loaded once: an account stored later is not seen.
  Store("http:\\\\good", "erin\npw");
  EXPECT_FALSE(store_.Find("http://good"));
  QxAccountStore fresh;
  EXPECT_TRUE(fresh.Find("http://good"));
}

}  // namespace
