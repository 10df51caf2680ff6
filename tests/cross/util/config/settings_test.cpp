#include "cross/util/config/settings.h"

#include "cross/util/config/context.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kMachineKey = "SOFTWARE\\Vantrell\\ProviderList\\acme";
const QxStr kUserKey = kMachineKey + "\\users\\bob";

class Settings : public testing::Test {
 protected:
  const TestContext context_{{"ProviderId", "acme"}, {"UserName", "bob"}};
  const TestRegistry registry_;
};

TEST_F(Settings, PathsFollowTheContext) {
  QxStr path;
  EXPECT_EQ(QwGetSettingsKeyPath("", path, SettingsScope::kMachine), ERROR_SUCCESS);
  EXPECT_EQ(path, kMachineKey);
  EXPECT_EQ(QwGetSettingsKeyPath("Intl\\1033", path, SettingsScope::kMachine), ERROR_SUCCESS);
  EXPECT_EQ(path, kMachineKey + "\\Intl\\1033");
  EXPECT_EQ(QwGetUserSettingsKeyPath("Intl", path), ERROR_SUCCESS);
  EXPECT_EQ(path, kUserKey + "\\Intl");

  // 259 characters fit the buffer; one more is refused, and nothing is opened.
  const QxStr fits(static_cast<char>('s'), 259 - kUserKey.GetLength() - 1);
  EXPECT_EQ(QwGetUserSettingsKeyPath(fits, path), ERROR_SUCCESS);
  EXPECT_EQ(path.GetLength(), 259u);
  EXPECT_EQ(QwGetUserSettingsKeyPath(fits + "s", path), kSettingsPathTooLong);
  RegKey key;
  EXPECT_EQ(QwOpenUserSettingsKey(key, KEY_READ, fits + "s"), kSettingsKeyUnreachable);
  EXPECT_EQ(QwSetUserSettingsString(fits + "s", "a", "b"), kSettingsKeyUnreachable);
}

TEST_F(Settings, TheUserRootComesFromTheContext) {
  ASSERT_FALSE(QwSettingsIsSystemUser());
  EXPECT_EQ(QwGetSettingsRoot(SettingsScope::kMachine), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(QwGetUserSettingsRoot(), HKEY_CURRENT_USER);
  ZkcSetContextValue("HKCU", ZkcFormatUserRoot(HKEY_LOCAL_MACHINE));
  EXPECT_EQ(ZkcGetContextValue("HKCU"), "-2147483646");
  ASSERT_EQ(QwSetUserSettingsString("", "where", "machine"), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kUserKey, "where"), "machine");
}

TEST_F(Settings, TypedReadsCheckTypeAndSize) {
  SetRegData(HKEY_CURRENT_USER, kUserKey, "sz0", REG_SZ, "0");
  SetRegData(HKEY_CURRENT_USER, kUserKey, "empty", REG_SZ, "");
  SetRegDword(HKEY_CURRENT_USER, kUserKey, "one", 1);
  SetRegDword(HKEY_CURRENT_USER, kUserKey, "zero", 0);
  SetRegData(HKEY_CURRENT_USER, kUserKey, "qword", REG_QWORD, std::string("\1\0\0\0\0\0\0\0", 8));
  SetRegData(HKEY_CURRENT_USER, kUserKey, "expand", REG_EXPAND_SZ, std::string("%TEMP%\0", 7));
  SetRegData(HKEY_CURRENT_USER, kUserKey, "bare", REG_SZ, "no end");

  const struct {
    const char* name;
    LSTATUS bool_status;
    bool flag;
    LSTATUS dword_status;
    DWORD number;
    LSTATUS string_status;
    const char* text;
  } cases[] = {
      // The first byte of "0" is no zero byte.
      {"sz0", ERROR_SUCCESS, true, kSettingsBadValue, 0, ERROR_SUCCESS, "0"},
      {"empty", ERROR_SUCCESS, false, kSettingsBadValue, 0, ERROR_SUCCESS, ""},
      {"one", ERROR_SUCCESS, true, ERROR_SUCCESS, 1, kSettingsBadValue, ""},
      {"zero", ERROR_SUCCESS, false, ERROR_SUCCESS, 0, kSettingsBadValue, ""},
      {"qword", kSettingsBadValue, false, kSettingsBadValue, 0, kSettingsBadValue, ""},
      {"expand", ERROR_SUCCESS, true, kSettingsBadValue, 0, ERROR_SUCCESS, "%TEMP%"},
      {"bare", ERROR_SUCCESS, true, kSettingsBadValue, 0, ERROR_SUCCESS, "no end"},
      {"missing", ERROR_FILE_NOT_FOUND, false, ERROR_FILE_NOT_FOUND, 0, ERROR_FILE_NOT_FOUND, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool flag = !c.flag;
    DWORD number = 99;
    QxStr text = "old";
    EXPECT_EQ(QwGetUserSettingsBool("", c.name, flag), c.bool_status);
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(QwGetUserSettingsDword("", c.name, number), c.dword_status);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(QwGetUserSettingsString("", c.name, text), c.string_status);
    EXPECT_EQ(text, c.text);
  }
  QxStr text;
  EXPECT_EQ(QwGetUserSettingsString("", "sz0", text, 0), kSettingsBadValue);
  EXPECT_EQ(QwGetUserSettingsString("", "bare", text, 6), ERROR_MORE_DATA);
}

TEST_F(Settings, WritesReadBackAndExistingMachineKeysStayReadOnly) {
  ASSERT_EQ(QwSetUserSettingsString("Intl", "name", "Grüße"), ERROR_SUCCESS);
  QxStr text;
  EXPECT_EQ(QwGetUserSettingsString("Intl", "name", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "Grüße");

  // A missing machine key is made; an existing one is opened for reading only.
  ASSERT_EQ(QwSetSettingsString("General", "a", "1", SettingsScope::kMachine), ERROR_SUCCESS);
  EXPECT_EQ(QwGetMachineSettingsString("General", "a", text), ERROR_SUCCESS);
  EXPECT_EQ(QwSetSettingsString("General", "b", "2", SettingsScope::kMachine), ERROR_ACCESS_DENIED);

  RegKey key;
  EXPECT_EQ(QwOpenProviderUserKey(key, HKEY_CURRENT_USER, "other", "eve", false),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QwOpenProviderUserKey(key, HKEY_CURRENT_USER, "other", "eve", true), ERROR_SUCCESS);
  EXPECT_EQ(key.WriteString("x", "y"), ERROR_SUCCESS);
  EXPECT_EQ(QwOpenProviderKey(key, "acme"), ERROR_SUCCESS);
}

}  // namespace
