#include "cross/util/config/reg_view.h"

#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

TEST(RegView, APrefixCountsOnlyWhileNothingElseNamesAView) {
  const struct {
    std::wstring_view path;
    REGSAM access;
    QwRegView view;
    std::wstring_view bare;
    QwRegView found;
  } cases[] = {
      {L"__%%REG_VIEW_64%%SOFTWARE\\X", KEY_READ, QwRegView::kDefault, L"SOFTWARE\\X",
       QwRegView::k64},
      {L"A\\__%%REG_VIEW_NATIVE%%\\B", KEY_READ, QwRegView::kDefault, L"A\\\\B",
       QwRegView::kNative},
      // The first prefix in table order wins, and only its last occurrence goes.
      {L"__%%REG_VIEW_32%%__%%REG_VIEW_DEFAULT%%X__%%REG_VIEW_DEFAULT%%", KEY_READ,
       QwRegView::kDefault, L"__%%REG_VIEW_32%%__%%REG_VIEW_DEFAULT%%X", QwRegView::kDefault},
      {L"__%%REG_VIEW_99%%X", KEY_READ, QwRegView::kDefault, L"__%%REG_VIEW_99%%X",
       QwRegView::kDefault},
      {L"__%%REG_VIEW_64%%X", KEY_READ, QwRegView::k32, L"__%%REG_VIEW_64%%X", QwRegView::k32},
      {L"__%%REG_VIEW_64%%X", KEY_READ | KEY_WOW64_32KEY, QwRegView::kDefault,
       L"__%%REG_VIEW_64%%X", QwRegView::kDefault},
  };
  for (const auto& c : cases) {
    QwRegView view = c.view;
    EXPECT_EQ(QwRegStripViewPrefix(c.path, c.access, view), c.bare);
    EXPECT_EQ(view, c.found);
  }
}

TEST(RegView, EachViewGivesItsBitOnlyWhereItExists) {
  const struct {
    QwRegView view;
    bool wow64;
    REGSAM bits;
    LSTATUS status;
  } cases[] = {
      {QwRegView::kDefault, true, KEY_WOW64_32KEY, ERROR_SUCCESS},
      {QwRegView::kDefault, false, 0, ERROR_SUCCESS},
      {QwRegView::k64, true, KEY_WOW64_64KEY, ERROR_SUCCESS},
      {QwRegView::k64, false, 0, ERROR_INVALID_PARAMETER},
      {QwRegView::k32, false, KEY_WOW64_32KEY, ERROR_SUCCESS},
      {QwRegView::kNative, true, KEY_WOW64_64KEY, ERROR_SUCCESS},
      {QwRegView::kNative, false, 0, ERROR_SUCCESS},
      {static_cast<QwRegView>(4), true, 0, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    REGSAM access = KEY_READ;
    EXPECT_EQ(QwRegApplyView(access, c.view, c.wow64), c.status);
    EXPECT_EQ(access, KEY_READ | c.bits);
  }
  REGSAM named = KEY_READ | KEY_WOW64_64KEY;
  EXPECT_EQ(QwRegApplyView(named, QwRegView::k32, true), ERROR_SUCCESS);
  EXPECT_EQ(named, KEY_READ | KEY_WOW64_64KEY);
}

TEST(RegView, WideFormsReachBothViewsAndRefuseBadArguments) {
  ASSERT_TRUE(QwRegIsWow64());
  const std::wstring path = L"SOFTWARE\\RegViewWide";
  HKEY key = nullptr;
  ASSERT_EQ(QwRegCreateKeyExW(HKEY_LOCAL_MACHINE, path, KEY_WRITE, &key, QwRegView::k64),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(QwRegOpenKeyExW(HKEY_LOCAL_MACHINE, path, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(QwRegOpenKeyExW(HKEY_LOCAL_MACHINE, L"__%%REG_VIEW_NATIVE%%" + path, KEY_READ, &key),
            ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(QwRegDeleteKeyExW(HKEY_LOCAL_MACHINE, path, 0, QwRegView::k64), ERROR_SUCCESS);
  EXPECT_EQ(QwRegOpenKeyExW(HKEY_LOCAL_MACHINE, path, KEY_READ, &key, QwRegView::k64),
            ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(QwRegOpenKeyExW(nullptr, path, KEY_READ, nullptr), ERROR_INVALID_HANDLE);
  EXPECT_EQ(QwRegOpenKeyExW(HKEY_CURRENT_USER, path, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(QwRegCreateKeyExW(HKEY_CURRENT_USER, path, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
  // A path that fits once its prefix is gone is taken; one that doesn't is never cut.
  std::wstring longest = L"k";
  while (longest.size() < 511) longest += L"\\k";
  EXPECT_EQ(QwRegOpenKeyExW(HKEY_CURRENT_USER, L"__%%REG_VIEW_32%%" + longest, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(QwRegOpenKeyExW(HKEY_CURRENT_USER, longest + L"\\", KEY_READ, &key),
            ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
