#include "cross/util/config/reg_key.h"

#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

TEST(RegKey, ReachesBothViews) {
  const QxStr path = "SOFTWARE\\RegKeyViews";
  const QxStr path64 = "__%%REG_VIEW_64%%" + path;
  SetRegString(HKEY_LOCAL_MACHINE, path, "bits", "32");
  SetRegString(HKEY_LOCAL_MACHINE, path64, "bits", "64");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, "__%%REG_VIEW_32%%" + path, "bits"), "32");
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, "__%%REG_VIEW_NATIVE%%" + path, "bits"), "64");
  EXPECT_FALSE(RegKey::Open(HKEY_LOCAL_MACHINE, path64, KEY_READ, QwRegView::k32));

  EXPECT_EQ(QwRegDeleteKey(HKEY_LOCAL_MACHINE, path64), ERROR_SUCCESS);
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, path, "bits"), "32");
  EXPECT_EQ(QwRegDeleteKey(HKEY_LOCAL_MACHINE, path), ERROR_SUCCESS);
}

TEST(RegKey, RefusesWhatItCannotOpenAsAsked) {
  REGSAM access = KEY_READ;
  EXPECT_EQ(QwRegApplyView(access, QwRegView::k64, /*wow64=*/false), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegKey::Open(nullptr, "a", KEY_READ).GetStatus(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegKey::Create(HKEY_CURRENT_USER, QxStr('a', 512), KEY_READ).WriteDword("a", 1),
            ERROR_FILENAME_EXCED_RANGE);
}

TEST(RegKey, ReadsWithinTheStoredSize) {
  const TestRegistry registry;
  const QxStr long_name('n', 5000);
  SetRegData(HKEY_CURRENT_USER, "Key", "bare", REG_SZ, "abc");
  SetRegData(HKEY_CURRENT_USER, "Key", "short", REG_DWORD, "\x01\x02");
  SetRegString(HKEY_CURRENT_USER, "Key", long_name, QxStr('x', 3000));

  const RegKey key = RegKey::Open(HKEY_CURRENT_USER, "Key", KEY_READ);
  EXPECT_EQ(key.ReadString("bare"), "abc");
  EXPECT_EQ(key.ReadDword("short"), 0x0201u);
  EXPECT_FALSE(key.ReadString("short"));
  EXPECT_EQ(key.ReadString(long_name, 3001), QxStr('x', 3000));
  EXPECT_FALSE(key.ReadString(long_name, 3000));
  EXPECT_THAT(key.GetValueNames(), testing::UnorderedElementsAre("bare", "short", long_name));
}

}  // namespace
