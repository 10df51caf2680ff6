#include "cross/util/net/host_names.h"

#include "cross/util/base/win32.h"

#include <winsock2.h>

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/text/string_util.h"
#include "tests/support/test.h"

namespace {

class HostNames : public testing::Test {
 protected:
  HostNames() {
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    QxClearErrors();
  }
  ~HostNames() override { WSACleanup(); }

  static QxStr MachineName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD size = sizeof name;
    GetComputerNameA(name, &size);
    return name;
  }
};

TEST_F(HostNames, ListsAddressesInDottedForm) {
  QxStr addresses = "before";
  EXPECT_TRUE(QwGetHostAddresses("127.0.0.1", addresses));
  EXPECT_EQ(addresses, "127.0.0.1");
  EXPECT_TRUE(QwGetHostAddresses("127.0.0.1", addresses, 9));
  EXPECT_EQ(addresses, "");

  QxStr local;
  EXPECT_TRUE(QwGetLocalHostAddresses(local));
  ASSERT_FALSE(local.IsEmpty());
  for (const std::string_view address : SplitText(local, ';')) {
    EXPECT_NE(inet_addr(QxStr(address).c_str()), INADDR_NONE) << address;
  }
}

TEST_F(HostNames, GivesTheFullNameOnlyWhenItFits) {
  QxStr name;
  ASSERT_TRUE(QwGetLocalHostFqdn(name));
  ASSERT_FALSE(name.IsEmpty());
  QxStr again = "untouched";
  EXPECT_TRUE(QwGetLocalHostFqdn(again, name.GetLength() + 1));
  EXPECT_EQ(again, name);
  again = "untouched";
  EXPECT_FALSE(QwGetLocalHostFqdn(again, name.GetLength()));
  EXPECT_EQ(again, "untouched");
  EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(kErrBufferTooSmall));
}

TEST_F(HostNames, SplitsTheHostAndPortOfALocation) {
  const struct {
    const char* location;
    const char* host;
    int port;
  } cases[] = {
      {"http://127.0.0.1:8080/upload/a.cab", "127.0.0.1", 8080},
      {"https://server.example/", "server.example", 0},
      {"C:\\dir\\a.txt", "C", 0},
      {"host:81", "host", 81},
      {"http://user:pass@127.0.0.1:8080/a", "127.0.0.1", 8080},
  };
  for (const auto& c : cases) {
    const LocationHost result = QwGetLocationHost(c.location);
    EXPECT_EQ(result.host, c.host) << c.location;
    EXPECT_EQ(result.port, c.port) << c.location;
  }
}

TEST_F(HostNames, KnowsWhichLocationsNameThisMachine) {
  QxStr lower = MachineName();
  lower.MakeLower();
  EXPECT_TRUE(QwIsLocalUrl("http://" + lower + ":8080/issue/"));
  QxStr addresses;
  ASSERT_TRUE(QwGetLocalHostAddresses(addresses));
  const QxStr last(SplitText(addresses, ';').back());
  EXPECT_TRUE(QwIsLocalUrl("file://" + last + "/share/a.txt"));

  QxStr name;
  ASSERT_TRUE(QwGetLocalHostFqdn(name));
  EXPECT_TRUE(QwIsLocalHost("ftp://" + name + "/pub"));
  EXPECT_FALSE(QwIsLocalUrl(lower + ":\\issue"));
  EXPECT_FALSE(QwIsLocalUrl("C:\\issue\\a.xml"));
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

// This machine's name resolves to another address than loopback, and loopback is this machine
// all the same.
TEST_F(HostNames, CountsLoopbackAsThisMachine) {
  const struct {
    const char* location;
    bool local;
  } cases[] = {
      {"http://127.0.0.1/", true},          {"https://127.10.20.30:8443/issue/", true},
      {"http://LocalHost:8080/", true},     {"file://localhost/share/a.txt", true},
      {"http://128.0.0.1/", false},         {"http://10.127.0.1/", false},
      {"http://localhost.example/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(QwIsLocalUrl(c.location), c.local) << c.location;
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

}  // namespace
