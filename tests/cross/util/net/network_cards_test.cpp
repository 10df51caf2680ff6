#include "cross/util/net/network_cards.h"

#include "tests/cross/util/net/fake_network.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kNtCards = "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const QxStr kNet9x = "System\\CurrentControlSet\\Services\\Class\\Net";
const QxStr kServices = "SYSTEM\\CurrentControlSet\\Services\\";
const QxStr kInterfaces = kServices + "Tcpip\\Parameters\\Interfaces\\";

const std::string kOneAddress("10.1.2.3\0\0", 10);

class NetworkCards : public testing::Test {
 protected:
  NetworkCards() { ResetFake(); }

  static void AddNtCard(const QxStr& path, const QxStr& name, const QxStr& description,
                        std::optional<DWORD> hidden = std::nullopt) {
    SetRegString(HKEY_LOCAL_MACHINE, path + "\\" + name, "Description", description);
    if (hidden) SetRegDword(HKEY_LOCAL_MACHINE, path + "\\" + name, "Hidden", *hidden);
  }

  static void Add9xAdapter(const QxStr& name, const char* binding, const QxStr& medium,
                           const QxStr& description) {
    SetRegString(HKEY_LOCAL_MACHINE, kNet9x + "\\" + name + "\\ndi\\interfaces", binding, medium);
    SetRegString(HKEY_LOCAL_MACHINE, kNet9x + "\\" + name, "DriverDesc", description);
  }

  const TestRegistry registry_;
  const NetworkCalls nt_ = Fake().Calls(Platform::kNt);
  const NetworkCalls win9x_ = Fake().Calls(Platform::kWin9x);
};

TEST_F(NetworkCards, HiddenNtCardsAreListedButNotCounted) {
  QxStr list = "old";
  EXPECT_FALSE(QxGetNetworkCards(kCountCardsAgain, list, nt_));
  EXPECT_EQ(list, "");

  // Only the older, singular key.
  const QxStr singular = "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCard";
  AddNtCard(singular, "1", "Hidden one", 1);
  AddNtCard(singular, "2", "Hidden two", 0x100);
  EXPECT_FALSE(QxGetNetworkCards(kCountCardsAgain, list, nt_));
  EXPECT_EQ(list, "Hidden one;Hidden two;");

  AddNtCard(kNtCards, "1", "Card", 0);
  AddNtCard(kNtCards, "2", "Hidden", 1);
  AddNtCard(kNtCards, "3", "Plain");
  EXPECT_TRUE(QxGetNetworkCards(kCountCardsAgain, list, nt_));
  EXPECT_EQ(list, "Card;Hidden;Plain;");
  // Later calls answer from the count, with no list.
  EXPECT_TRUE(QxGetNetworkCards(0, list, nt_));
  EXPECT_EQ(list, "");
  DeleteRegTree(HKEY_LOCAL_MACHINE, kNtCards);
  EXPECT_TRUE(QxGetNetworkCards(0, list, nt_));
  EXPECT_FALSE(QxGetNetworkCards(kCountCardsAgain, list, nt_));
}

TEST_F(NetworkCards, Windows9xCountsLanAdaptersOnly) {
  QxStr list;
  EXPECT_FALSE(QxGetNetworkCards(kCountCardsAgain, list, win9x_));
  Add9xAdapter("0000", "DefLower", "Ethernet", "NE2000 Compatible");
  Add9xAdapter("0001", "LowerRange", "TOKENRING", "Token Ring");
  Add9xAdapter("0002", "Lower", "ethernet", "aol adapter");
  Add9xAdapter("0003", "Lower", "ethernet,tokenring", "Listed");
  Add9xAdapter("0004", "Other", "ethernet", "Elsewhere");
  Add9xAdapter("0005", "DefLower", "isdn", "ISDN");
  EXPECT_TRUE(QxGetNetworkCards(kCountCardsAgain, list, win9x_));
  EXPECT_EQ(list, "NE2000 Compatible;Token Ring;");
}

TEST_F(NetworkCards, ReadsAnNtCardAndItsAddress) {
  SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\3", "Description", "Intel PRO");
  SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\3", "ServiceName", "E100B1");
  SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\12", "Title", "[12] Named");
  SetRegData(HKEY_LOCAL_MACHINE, kServices + "E100B1\\Parameters\\TcpIp", "IPAddress", REG_MULTI_SZ,
             kOneAddress);
  SetRegDword(HKEY_LOCAL_MACHINE, kInterfaces + "E100B1", "EnableDHCP", 1);
  SetRegString(HKEY_LOCAL_MACHINE, kInterfaces + "E100B1", "DhcpIPAddress", "");
  SetRegString(HKEY_LOCAL_MACHINE, kInterfaces + "E100B1", "IPAddress", "10.9.9.9");

  QxAdapterInfo info;
  const NetworkCalls before_vista = Fake().Calls(Platform::kNt, /*vista_or_later=*/false);
  EXPECT_EQ(QxReadAdapter(info, "3", before_vista), ERROR_SUCCESS);
  EXPECT_EQ(info.description, "Intel PRO");
  EXPECT_EQ(info.title, "[3] Intel PRO");
  EXPECT_EQ(info.service_name, "E100B1");
  EXPECT_EQ(info.ip_address, "10.1.2.3");

  // From Vista on, the interface's key counts, and DHCP without an address leaves none.
  EXPECT_FALSE(QxReadAdapterIp(info, nt_));
  EXPECT_EQ(info.ip_address, kNoIpAddress);
  EXPECT_EQ(QxReadAdapterEntry(info, "12", nt_), ERROR_SUCCESS);
  EXPECT_EQ(info.title, "[12] Named");
  EXPECT_EQ(info.description, kUnknownAdapterText);
  EXPECT_EQ(info.ip_address, kNoIpAddress);

  // A card the key doesn't have is still looked for under the service "Unknown".
  info.Clear();
  EXPECT_EQ(QxReadAdapter(info, "7", nt_), ERROR_SUCCESS);
  EXPECT_EQ(info.title, kUnknownAdapterText);
  EXPECT_EQ(QxReadAdapter(info, "3", Fake().Calls(Platform::kOther)), ERROR_CALL_NOT_IMPLEMENTED);
  DeleteRegTree(HKEY_LOCAL_MACHINE, kNtCards);
  info.ip_address = "untouched";
  EXPECT_EQ(QxReadAdapter(info, "3", nt_), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(info.ip_address, "untouched");
}

TEST_F(NetworkCards, ReadsA9xAdapter) {
  SetRegString(HKEY_LOCAL_MACHINE, kNet9x + "\\0001", "DeviceDesc", "Device");
  SetRegDword(HKEY_LOCAL_MACHINE, kNet9x + "\\0002", "DriverDesc", 5);
  QxAdapterInfo info;
  EXPECT_EQ(QxReadAdapter(info, "0001", win9x_), ERROR_SUCCESS);
  EXPECT_EQ(info.service_name, "0001");
  EXPECT_EQ(info.description, "Device");
  EXPECT_EQ(info.title, kUnknownAdapterText);
  EXPECT_EQ(QxReadAdapter(info, "0002", win9x_), ERROR_SUCCESS);
  EXPECT_EQ(info.description, kUnknownAdapterText);
  EXPECT_EQ(QxEnumAdapter(info, 1, win9x_), ERROR_SUCCESS);
  EXPECT_EQ(info.service_name, "0002");
  EXPECT_EQ(QxEnumAdapter(info, 2, win9x_), ERROR_NO_MORE_ITEMS);
}

TEST_F(NetworkCards, EnumeratesShortCardNamesOnly) {
  SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\" + QxStr('1', 16), "Description", "Long");
  QxAdapterInfo info;
  EXPECT_EQ(QxEnumAdapterKey(info, 0, nt_), ERROR_MORE_DATA);
  EXPECT_EQ(QxEnumAdapterKey(info, 0, Fake().Calls(Platform::kOther)), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QxGetNetCardsKeyPath(Platform::kNt), kNtCards);
  EXPECT_EQ(QxGetNetCardsKeyPath(Platform::kWin9x), kNet9x);
  EXPECT_EQ(QxGetNetCardsKeyPath(Platform::kOther), kUnknownAdapterText);
}

}  // namespace
