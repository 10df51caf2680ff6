#include "cross/util/net/network_state.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/net/medium_state.h"
#include "cross/util/net/network_cards.h"
#include "tests/cross/util/net/fake_network.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const QxStr kUserKey = "SOFTWARE\\Vantrell\\ProviderList\\acme\\users\\bob\\Qor Agent";
const QxStr kNtCards = "Software\\Microsoft\\Windows NT\\CurrentVersion\\NetworkCards";
const QxStr kNetClass =
    "System\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002BE10318}";
const QxStr kInterfaces = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\";
const std::string kIoctl = "ioctl " + std::to_string(0x170002) + " " + std::to_string(0x10114);

class NetworkState : public testing::Test {
 protected:
  NetworkState() {
    ResetFake();
    QxClearErrors();
  }

  static void AddNtCard(const QxStr& name, const QxStr& description, const QxStr& service,
                        const QxStr& address) {
    SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\" + name, "Description", description);
    SetRegString(HKEY_LOCAL_MACHINE, kNtCards + "\\" + name, "ServiceName", service);
    SetRegString(HKEY_LOCAL_MACHINE, kInterfaces + service, "IPAddress", address);
  }

  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
  const NetworkCalls nt_ = Fake().Calls(Platform::kNt);
  const NetworkCalls win9x_ = Fake().Calls(Platform::kWin9x);
};

TEST_F(NetworkState, TheDialUpSettingIsAnsweredWithoutRas) {
  Fake().ras_connections = 1;
  bool connected = true;
  SetRegDword(HKEY_CURRENT_USER, kUserKey, "isdialup", 0);
  EXPECT_TRUE(QxIsDialUpConnected(connected, nt_));
  EXPECT_FALSE(connected);
  SetRegString(HKEY_CURRENT_USER, kUserKey, "isdialup", "1");
  EXPECT_TRUE(QxIsDialUpConnected(connected, nt_));
  EXPECT_TRUE(connected);
  EXPECT_TRUE(QxIsNetworkConnected(nt_));
  EXPECT_THAT(Fake().calls, testing::Not(testing::Contains("load ras")));
}

TEST_F(NetworkState, WithoutTheSettingRasDecides) {
  const struct {
    const char* name;
    bool loaded, function;
    DWORD status, connections;
    bool result, connected;
  } cases[] = {
      {"one connection", true, true, ERROR_SUCCESS, 1, true, true},
      {"none", true, true, ERROR_SUCCESS, 0, true, false},
      {"failing", true, true, ERROR_NOT_ENOUGH_MEMORY, 1, true, false},
      {"no library", false, false, ERROR_SUCCESS, 1, false, false},
      {"no function", true, false, ERROR_SUCCESS, 1, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFake();
    Fake().ras_loaded = c.loaded;
    Fake().ras_function = c.function;
    Fake().ras_status = c.status;
    Fake().ras_connections = c.connections;
    bool connected = true;
    EXPECT_EQ(QxIsDialUpConnected(connected, nt_), c.result);
    EXPECT_EQ(connected, c.connected);
    if (c.function) {
      EXPECT_THAT(Fake().calls, ElementsAre("load ras", "ras 412 8240"));
    }
    const std::vector<DWORD> reported =
        c.loaded && !c.function ? std::vector<DWORD>{ERROR_PROC_NOT_FOUND} : std::vector<DWORD>{};
    EXPECT_EQ(TakeErrorCodes(), reported);
  }
}

TEST_F(NetworkState, QueriesTheDriverThroughADosNameOfItsOwn) {
  const std::vector<std::string> defined = {
      "query card", "define card \\Device\\card", "open \\\\.\\card", kIoctl,
      "close",      "remove card \\Device\\card"};
  const struct {
    const char* name;
    DWORD query, define, open, remove;
    std::optional<DWORD> state;
    DWORD status;
    std::vector<std::string> calls;
  } cases[] = {
      {"named already",
       ERROR_SUCCESS,
       0,
       0,
       0,
       0,
       ERROR_SUCCESS,
       {"query card", "open \\\\.\\card", kIoctl, "close"}},
      {"named for the query", ERROR_FILE_NOT_FOUND, 0, 0, 0, 0, ERROR_SUCCESS, defined},
      {"unnamable", ERROR_ACCESS_DENIED, 0, 0, 0, 0, ERROR_ACCESS_DENIED, {"query card"}},
      {"refused name",
       ERROR_FILE_NOT_FOUND,
       ERROR_ALREADY_EXISTS,
       0,
       0,
       0,
       ERROR_ALREADY_EXISTS,
       {"query card", "define card \\Device\\card"}},
      {"no device",
       ERROR_FILE_NOT_FOUND,
       0,
       ERROR_PATH_NOT_FOUND,
       0,
       0,
       ERROR_PATH_NOT_FOUND,
       {"query card", "define card \\Device\\card", "open \\\\.\\card",
        "remove card \\Device\\card"}},
      {"no such OID",
       ERROR_SUCCESS,
       0,
       0,
       0,
       std::nullopt,
       ERROR_NOT_SUPPORTED,
       {"query card", "open \\\\.\\card", kIoctl, "close"}},
      {"name kept", ERROR_FILE_NOT_FOUND, 0, 0, ERROR_INVALID_HANDLE, std::nullopt,
       ERROR_INVALID_HANDLE, defined},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFake();
    Fake().query_dos_status = c.query;
    Fake().define_status = c.define;
    Fake().open_status = c.open;
    Fake().remove_status = c.remove;
    if (c.state) Fake().media_states["card"] = *c.state;
    DWORD state = 7;
    DWORD returned = 99;
    EXPECT_EQ(QxNdisQueryOid("card", 0x10114, {reinterpret_cast<std::uint8_t*>(&state), 4},
                             returned, nt_),
              c.status);
    EXPECT_EQ(Fake().calls, c.calls);
    EXPECT_EQ(returned, c.status == ERROR_SUCCESS ? 4u : 0u);
  }
}

TEST_F(NetworkState, TheMediumDecidesAndNetbiosStandsInForIt) {
  Fake().media_states = {{"up", 0}, {"down", 1}};
  EXPECT_TRUE(QxIsAdapterConnected("up", nt_));
  EXPECT_FALSE(QxIsAdapterConnected("down", nt_));
  EXPECT_THAT(Fake().calls, testing::Not(testing::Contains(testing::StartsWith("netbios"))));

  const struct {
    const char* name;
    std::map<UCHAR, std::string> adapters;
    UCHAR failing;
    bool ran, found;
  } cases[] = {
      {"second adapter has an address",
       {{0, std::string(6, '\0')}, {3, "\1\2\3\4\5\6"}},
       0,
       true,
       true},
      {"no address", {{0, std::string(6, '\0')}}, 0, true, false},
      {"no adapters", {}, 0, true, false},
      {"enumeration fails", {{0, "\1\2\3\4\5\6"}}, NCBENUM, false, false},
      {"reset fails", {{0, "\1\2\3\4\5\6"}}, NCBRESET, false, false},
      {"status fails", {{0, "\1\2\3\4\5\6"}}, NCBASTAT, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFake();
    Fake().netbios_adapters = c.adapters;
    Fake().failing_netbios_command = c.failing;
    bool found = true;
    EXPECT_EQ(QxHasNetbiosAdapter(found, nt_), c.ran);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(QxIsAdapterConnected("unknown", nt_), c.ran && c.found);
  }

  Fake().netbios_adapters = {{0, "\1\2\3\4\5\6"}};
  bool found = true;
  EXPECT_FALSE(QxHasNetbiosAdapter(found, win9x_));
  EXPECT_TRUE(found);
  NetworkCalls without = nt_;
  without.netbios = nullptr;
  EXPECT_FALSE(QxHasNetbiosAdapter(found, without));
  EXPECT_FALSE(found);
}

TEST_F(NetworkState, AnNtCardCountsWithAnAddressAndAMedium) {
  Fake().media_states = {{"FW", 0}, {"NOIP", 0}, {"DOWN", 1}, {"GOOD", 0}};
  AddNtCard("1", "1394 Net Adapter", "FW", "10.0.0.1");
  AddNtCard("2", "No address", "NOIP", "");
  AddNtCard("3", "Down", "DOWN", "10.0.0.3");
  EXPECT_FALSE(QxIsLanConnectedNT(nt_));
  AddNtCard("4", "Good", "GOOD", "10.0.0.4");
  EXPECT_TRUE(QxIsLanConnectedNT(nt_));
  EXPECT_TRUE(QxIsLanConnected(nt_));
  EXPECT_TRUE(QxIsNetworkConnected(nt_));
  EXPECT_FALSE(QxIsLanConnectedNT(win9x_));
}

TEST_F(NetworkState, WindowsXpCardsAreFoundInTheNetworkClass) {
  const QxStr id = "{11111111-2222-3333-4444-555555555555}";
  Fake().media_states = {{std::string(id.View()), 0}};
  SetRegString(HKEY_LOCAL_MACHINE, kNetClass + "\\0000", "DriverDesc", "No instance");
  SetRegString(HKEY_LOCAL_MACHINE, kNetClass + "\\0001", "NetCfgInstanceId", "");
  SetRegString(HKEY_LOCAL_MACHINE, kNetClass + "\\0002", "NetCfgInstanceId", id);
  EXPECT_FALSE(QxFindAdapterNT5(nt_));
  SetRegString(HKEY_LOCAL_MACHINE, kInterfaces + id, "IPAddress", "192.0.2.7");
  EXPECT_TRUE(QxFindAdapterNT5(nt_));
  // Reached when the card list has no usable card.
  AddNtCard("1", "Card", "CARD", "0.0.0.0");
  EXPECT_TRUE(QxIsLanConnectedNT(nt_));
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(NetworkState, Windows9xAsksTheStackForAddresses) {
  const FakeInterface ethernet = {2, 6, "Ethernet adapter", "\1\2\3\4\5\6"};
  const FakeInterface dial_up = {3, 23, "PPP Adapter.", ""};
  const FakeInterface loopback = {1, 24, "Loopback", ""};
  const struct {
    const char* name;
    std::vector<FakeInterface> interfaces;
    std::vector<FakeAddress> addresses;
    std::optional<DWORD> failing_query;
    bool ran, connected;
  } cases[] = {
      {"ethernet",
       {loopback, ethernet},
       {{0x0100007f, 1, 0xff, 0}, {0x0300000a, 2, 0xff, 1}},
       std::nullopt,
       true,
       true},
      {"dial-up only", {dial_up, ethernet}, {{0x0400000a, 3, 0xff, 0}}, std::nullopt, true, false},
      {"no address yet", {ethernet}, {{0, 2, 0, 0}}, std::nullopt, true, false},
      {"no addresses", {ethernet}, {}, std::nullopt, true, false},
      {"address table fails", {ethernet}, {{0x0300000a, 2, 0xff, 1}}, 0x102, false, false},
      {"entity list fails", {ethernet}, {{0x0300000a, 2, 0xff, 1}}, 0, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetFake();
    Fake().interfaces = c.interfaces;
    Fake().addresses = c.addresses;
    Fake().failing_query_id = c.failing_query;
    bool connected = true;
    EXPECT_EQ(QxIsLanConnected9x(connected, win9x_), c.ran);
    EXPECT_EQ(connected, c.connected);
  }

  ResetFake();
  Fake().has_ws_control = false;
  bool connected = true;
  EXPECT_FALSE(QxIsLanConnected9x(connected, win9x_));
  EXPECT_FALSE(connected);
  connected = true;
  EXPECT_FALSE(QxIsLanConnected9x(connected, nt_));
  EXPECT_TRUE(connected);
}

TEST_F(NetworkState, TheStacksTablesMakeInterfaceRecords) {
  Fake().interfaces = {{1, 24, "Loopback", ""},
                       {2, 6, std::string(140, 'd'), "\1\2\3\4\5\6\7\10\11\12"},
                       {5, 23, "PPP Adapter.", "\7"}};
  Fake().addresses = {{0x0300000a, 2, 0x00ffffff, 9}, {0x0400000a, 2, 0x0000ffff, 10}};
  const std::optional<QxTdiInterfaces> interfaces = QxTdiReadInterfaces(win9x_.find_ws_control());
  ASSERT_TRUE(interfaces);
  ASSERT_EQ(std::distance(interfaces->begin(), interfaces->end()), 2);
  const QxTdiInterface& dial_up = interfaces->front();
  EXPECT_EQ(dial_up.index, 5u);
  EXPECT_EQ(dial_up.type, 23u);
  EXPECT_EQ(dial_up.physical_address, Bytes{7});
  EXPECT_TRUE(dial_up.addresses.empty());
  const QxTdiInterface& ethernet = *std::next(interfaces->begin());
  EXPECT_EQ(ethernet.description, std::string(kMaxTdiDescription, 'd'));
  EXPECT_EQ(ethernet.physical_address, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_EQ(std::distance(ethernet.addresses.begin(), ethernet.addresses.end()), 2);
  EXPECT_EQ(ethernet.addresses.front().address, 0x0400000au);
  EXPECT_EQ(ethernet.addresses.front().mask, 0x0000ffffu);
  EXPECT_EQ(ethernet.addresses.front().context, 10u);

  // The stack counts four entities more than it has interfaces.
  EXPECT_EQ(QxTdiListEntities(win9x_.find_ws_control())->size(), 6u);
}

TEST_F(NetworkState, Windows9xNeedsACardBeforeAskingTheStack) {
  Fake().interfaces = {{2, 6, "Ethernet adapter", ""}};
  Fake().addresses = {{0x0300000a, 2, 0xff, 1}};
  QxStr list;
  QxGetNetworkCards(kCountCardsAgain, list, win9x_);
  EXPECT_FALSE(QxIsLanConnected(win9x_));
  const QxStr net = "System\\CurrentControlSet\\Services\\Class\\Net\\0000";
  SetRegString(HKEY_LOCAL_MACHINE, net + "\\ndi\\interfaces", "DefLower", "ethernet");
  SetRegString(HKEY_LOCAL_MACHINE, net, "DriverDesc", "NE2000");
  QxGetNetworkCards(kCountCardsAgain, list, win9x_);
  EXPECT_TRUE(QxIsLanConnected(win9x_));
}

TEST_F(NetworkState, ThisMachineIsOnlineWhenTheSettingSaysSo) {
  // The test's registry lists no cards, so only the setting can make the machine online.
  SetRegDword(HKEY_CURRENT_USER, kUserKey, "isdialup", 1);
  EXPECT_TRUE(QxIsNetworkConnected());
  SetRegDword(HKEY_CURRENT_USER, kUserKey, "isdialup", 0);
  EXPECT_FALSE(QxIsNetworkConnected());
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

}  // namespace
