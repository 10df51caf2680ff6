#include "collect/machine/machine.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

// A client whose per-user values a test can set.
class UserValues : public QxMachine {
 public:
  void SetUserValue(const QxStr& user, const QxStr& value) {
    Sections()["users"].SetValue(user, value);
  }
};

TEST(Client, InformationSaysWhereTheServerIs) {
  TestContext context({{"UserName", "bob"}});
  {
    QxMachine machine;
    QxKVListMap info;
    ASSERT_TRUE(machine.GetClientInfo(info));
    const QxKVList& list = info.at("info");
    EXPECT_EQ(list.GetValue("qorserver"), "not set");
    EXPECT_EQ(list.GetValue("ip"), "");
    EXPECT_EQ(list.GetValue("dns"), "");
    EXPECT_EQ(list.GetValue("currentuser"), "bob");
    EXPECT_EQ(list.GetValue("nbt"), machine.GetComputerName());
    EXPECT_EQ(list.GetValue("webid"), machine.GetMacId() + "bob");
    EXPECT_NE(list.GetValue("Version"), "");
  }
  context.Set("QorServer", "https://support.example");
  QxMachine machine;
  QxKVListMap info{{"info", QxKVList{{"kept", "1"}}}};
  machine.GetClientInfo(info);
  EXPECT_EQ(info.at("info").GetValue("kept"), "1");
  EXPECT_EQ(info.at("info").GetValue("qorserver"), std::nullopt);

  UserValues client;
  client.SetUserValue("BOB", "https://per-user.example");
  QxKVListMap own;
  client.GetClientInfo(own);
  EXPECT_EQ(own.at("info").GetValue("qorserver"), "https://per-user.example");
  EXPECT_EQ(own.at("users").GetValue("bob"), "https://per-user.example");
  EXPECT_EQ(client.GetCurrentUserValue(5), "http");
}

TEST(Client, NamesByKind) {
  TestContext context;
  const QxMachine machine;
  const struct {
    DWORD kind;
    QxStr name;
  } cases[] = {
      {kClientComputerName, machine.GetComputerName()},
      {7, machine.GetComputerName()},
      {kClientMacId, machine.GetMacId()},
      {kClientIpAddress, ""},
      {kClientDnsName, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(machine.GetName(c.kind), c.name) << c.kind;
  EXPECT_NE(machine.GetComputerName(), "");
  EXPECT_EQ(QxFormatClientVersion(0x00050001, 0x0A280003), "5.1.2600.3");
}

TEST(Client, AdministratorIsTheUserOrAnAnalyst) {
  TestContext context({{"UserName", "alice"}});
  EXPECT_EQ(QxMachine().GetAdminName(), "alice");
}

TEST(Client, DataFilesLoseTheirHeader) {
  TestContext context({{"ProviderId", "acme"}});
  TestRegistry registry;
  TestFolder folder;
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\ProviderList\\acme\\InstallPaths",
               "ProgramRoot", folder.Path());
  folder.Write("ACTIONS.DAT", "[QX File Header]\nVersion=1\n[Fix]\nRun=yes\n");
  const QxMachine machine;
  QxKVListMap sections;
  ASSERT_TRUE(machine.ReadDataFile("ACTIONS.DAT", sections));
  EXPECT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections.GetValue("Fix", "Run"), "yes");
  EXPECT_FALSE(machine.ReadDataFile("missing.dat", sections));
}

}  // namespace
