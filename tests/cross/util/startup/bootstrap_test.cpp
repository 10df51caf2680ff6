#include "cross/util/startup/bootstrap.h"

#include <filesystem>

#include "cross/util/config/context.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/text/converted_text.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kProviderList = "SOFTWARE\\Vantrell\\ProviderList\\";

// Its folders are below the real application data, so the test removes them.
class Bootstrap : public testing::Test {
 protected:
  ~Bootstrap() override {
    for (const QxStr& dir : made_) {
      std::error_code ignored;
      std::filesystem::remove_all(QwConvertedText::WideFromAnsi(dir), ignored);
    }
  }

  // A provider that no other run uses, in the letter case given.
  QxStr Provider(const char* name) {
    const QxStr provider = QxStr::Format("%s%lx", name, GetCurrentProcessId());
    made_.push_back(QwGetDirMacroValue(kMacroAppData) + "Vantrell\\" + provider);
    return provider;
  }

  static QxStr Value(const char* key) { return ZkcGetContextValue(key); }
  static QxStr Path(const char* key) { return ZkcGetSectionValue("Paths", key); }

  const TestContext context_;
  const TestRegistry registry_;
  std::vector<QxStr> made_;
};

TEST_F(Bootstrap, BuildsTheContextOnce) {
  const QxStr provider = Provider("AcMe");
  const QxStr user_key = kProviderList + provider + "\\users\\bob";
  SetRegString(HKEY_CURRENT_USER, user_key, "FANOUT_URL", " //srv/Share ");

  ASSERT_TRUE(ZkcInitContext(provider, "", "bob", false));
  EXPECT_EQ(Value("ProviderId"), QxStr(provider).MakeLower());
  EXPECT_EQ(Value("UserName"), "bob");
  EXPECT_EQ(Value("HKCU"), "-2147483647");
  EXPECT_EQ(Value("QorServer"), "\\\\srv\\Share\\");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, user_key, "FANOUT_URL"), "\\\\srv\\Share\\");
  EXPECT_EQ(Value("DirUserServer"),
            QwGetDirMacroValue(kMacroAppData) + "Vantrell\\" + provider + "\\bob\\");
  const QxStr profile = QwGetDirMacroValue(kMacroCommonAppData) + "Vantrell\\" + provider;
  EXPECT_EQ(Value("DirSysProfile_Old"), profile + "\\[SYSTEM]\\");
  EXPECT_EQ(Value("DirSysProfile"), profile + "\\SYSTEM\\");
  EXPECT_EQ(Path("DirIssue"), "\\\\srv\\Share\\issue\\");
  EXPECT_EQ(Path("DirLogs"), "\\\\srv\\Share\\profiles\\" + QwGetMachineName() + "\\bob\\logs\\");

  EXPECT_FALSE(ZkcInitContext("other", "", "", false));
  EXPECT_EQ(Value("UserName"), "bob");
  ASSERT_TRUE(ZkcInitContext("", "c:/given", "", true));
  EXPECT_EQ(Value("ProviderId"), "default");
  EXPECT_EQ(Value("QorServer"), "c:\\given\\");
}

TEST_F(Bootstrap, TakesTheUserRootAndTheConfigurationFile) {
  const QxStr provider = Provider("cfg");
  SetRegString(HKEY_LOCAL_MACHINE, kProviderList + provider, "UserKeyRoot", "hKlM");
  ASSERT_TRUE(ZkcInitContext(provider, "", "bob", false));
  EXPECT_EQ(Value("HKCU"), "-2147483646");
  EXPECT_EQ(Value("QorServer"), "");
  EXPECT_EQ(Path("DirIssue"), "%SERVERROOT%issue\\");

  // The server may also be the value named after the provider.
  SetRegString(HKEY_LOCAL_MACHINE, kProviderList + provider + "\\users\\bob", provider,
               "\\\\s\\r\\");
  QxStr content;
  ASSERT_TRUE(QwGetDir("DirContent", content));
  WriteFileBytes(content + "config.cfg",
                 "[Paths]\r\nDirIssue=D:\\issues\\\r\n[ZkcContext]\r\nProviderId=other\r\n"
                 "[Extra]\r\nkey=value\r\n");
  ASSERT_TRUE(ZkcInitContext(provider, "", "bob", true));
  EXPECT_EQ(Value("QorServer"), "\\\\s\\r\\");
  EXPECT_EQ(Path("DirIssue"), "D:\\issues\\");
  EXPECT_EQ(Path("DirBin"), "\\\\s\\r\\bin\\");
  EXPECT_EQ(Value("ProviderId"), "other");
  EXPECT_EQ(ZkcGetSectionValue("Extra", "key"), "value");
}

TEST_F(Bootstrap, RefusesProviderIdsThatLeaveTheirFolder) {
  const QxStr provider = Provider("safe");
  ASSERT_TRUE(ZkcInitContext(provider, "", "", false));
  for (const char* id : {"..", ".", "a\\b", "a/b", "c:", "\\", "..\\x"}) {
    EXPECT_FALSE(ZkcInitContext(id, "", "", true)) << id;
  }
  EXPECT_EQ(Value("ProviderId"), QxStr(provider).MakeLower());
  EXPECT_TRUE(ZkcInitContext("a..b", "", "", true));
}

TEST_F(Bootstrap, TheSystemAccountsSettingsAreTheMachines) {
  const QxStr provider = Provider("sys");
  ASSERT_TRUE(ZkcInitContext(provider, "", "SYSTEM", false));
  EXPECT_EQ(Value("HKCU"), "-2147483646");
  EXPECT_EQ(Value("DirUserServer"),
            QwGetDirMacroValue(kMacroCommonAppData) + "Vantrell\\" + provider + "\\SYSTEM\\");
  EXPECT_EQ(QwNormalizeServerRoot("  "), "");
}

}  // namespace
