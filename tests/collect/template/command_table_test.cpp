#include "collect/template/command_table.h"

#include <optional>

#include "tests/support/test.h"

namespace {

TEST(CommandTable, TheFirstRowThatBeginsTheTextNamesIt) {
  const struct {
    const char* text;
    std::optional<QxCommandId> id;
  } cases[] = {
      {"RegEnumValueEx", kCmdRegEnumValue},
      {"ScanFileSet", kCmdScanFile},
      {"CLASSNAME", kCmdClass},
      {"class", kCmdClass},
      {"/CLASS", kCmdEndClass},
      {"select HostName", kCmdSelect},
      {"RegQueryKey|HKLM\\SOFTWARE", kCmdRegQueryKey},
      {"uncenum|c:\\a.txt", kCmdUncEnum},
      {"Reg", std::nullopt},
      {"HostName", std::nullopt},
      {"", std::nullopt},
      {" AppEnum", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(QxLookupCommand(c.text), c.id) << c.text;
}

TEST(CommandTable, EveryRowIsFoundByItsNameAndItsId) {
  const auto table = QxGetCommandTable();
  EXPECT_EQ(table.size(), 30u);
  for (const QxCommandRow& row : table) {
    EXPECT_EQ(QxFindCommand(row.name), &row) << row.name;
    EXPECT_EQ(QxFindCommandById(row.id), &row) << row.name;
    // Each kind has exactly the handler of its kind.
    EXPECT_EQ(row.element != nullptr, row.kind == QxCommandKind::kElement) << row.name;
    EXPECT_EQ(row.value != nullptr, row.kind == QxCommandKind::kValue) << row.name;
  }
}

}  // namespace
