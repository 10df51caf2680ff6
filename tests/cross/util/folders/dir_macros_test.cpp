#include "cross/util/folders/dir_macros.h"

#include <map>

#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kVersionKey = "Software\\Microsoft\\Windows\\CurrentVersion";
const QxStr kShellFolders = kVersionKey + "\\Explorer\\Shell Folders";

TEST(DirMacros, ExpandLongestFirstUnlessEscaped) {
  QwDirMacroTable table;
  table.AddEntry(3, "%TEMP%", "C:\\tmp\\");
  table.AddEntry(0, "%windir%", "C:\\windows\\");
  const struct {
    const char* text;
    std::optional<QxStr> expanded;
  } cases[] = {
      {"%WINDIR%\\system", "C:\\windows\\\\system"},
      {"%%windir%", std::nullopt},
      // "%windir%" goes first, after two "%"; "%TEMP%" then follows none.
      {"%TEMP%%windir%", "C:\\tmp\\C:\\windows\\"},
      {"a%windir%b%windir%", "aC:\\windows\\bC:\\windows\\"},
      {"no macro", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(table.Expand(c.text), c.expanded) << c.text;
  EXPECT_EQ(table.Unexpand("C:\\windows\\x"), "%windir%x");
  EXPECT_EQ(table.GetValue(3), "C:\\tmp\\");
  EXPECT_EQ(QwDirMacroTable().Expand("%windir%"), std::nullopt);
}

class DirMacroFill : public testing::Test {
 protected:
  DirMacroFill() {
    facts_.windows_dir = "C:\\windows";
    facts_.system_dir = "C:\\windows\\system32";
    facts_.temp_dir = "C:\\tmp\\";
    facts_.user_name = "bob";
    facts_.machine_name = "BOX";
    facts_.shell_common_appdata = "C:\\shell";
    facts_.environment = [this](const char* name) -> std::optional<QxStr> {
      const auto found = environment_.find(name);
      if (found == environment_.end()) return std::nullopt;
      return found->second;
    };
    SetRegString(HKEY_LOCAL_MACHINE, kVersionKey, "ProgramFilesDir", "C:\\Program Files (x86)");
    SetRegString(HKEY_LOCAL_MACHINE, kVersionKey, "ProgramFilesDir (x86)", "C:\\PF86");
    SetRegString(HKEY_LOCAL_MACHINE, kVersionKey, "CommonFilesDir", "C:\\CF");
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "Personal", "C:\\docs/");
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "Programs", "C:\\user programs");
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "AppData", "C:\\roaming");
    SetRegString(HKEY_CURRENT_USER, kShellFolders, "Common AppData", folder_.Path());
    SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common AppData", "C:\\missing");
    SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common Desktop", "C:\\all desktop");
  }

  std::map<unsigned, QxStr> Fill(DirMacroTableKind kind = DirMacroTableKind::kById) {
    QwDirMacroTable table;
    EXPECT_TRUE(QwFillDirMacroTable(table, kind, facts_));
    std::map<unsigned, QxStr> values;
    for (unsigned id = 0; id < kDirMacroCount; ++id) {
      if (std::optional<QxStr> value = table.GetValue(id)) values[id] = *value;
    }
    return values;
  }

  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
  QwDirMacroFacts facts_;
  std::map<std::string, QxStr> environment_;
};

TEST_F(DirMacroFill, ResolvesEachRowFromItsSource) {
  environment_["ProgramW6432"] = "C:\\Program Files";
  environment_["SystemDrive"] = "C:";
  facts_.wow64 = true;
  facts_.has_sysnative = true;
  std::map<unsigned, QxStr> values = Fill();
  const std::map<unsigned, QxStr> expected = {
      {0, "C:\\windows\\"},
      {1, "C:\\windows\\system32\\"},
      {2, "C:\\windows\\Sysnative\\"},
      {3, "C:\\tmp\\"},
      {4, "C:\\Program Files (x86)\\"},
      {5, "C:\\PF86\\"},
      {6, "C:\\Program Files\\"},
      {7, "C:\\CF\\"},
      {8, "C:\\CF\\"},
      {14, "C:\\docs/"},
      {18, "C:\\user programs\\"},
      {23, "C:\\roaming\\"},
      {24, "C:\\user programs\\"},
      {25, "C:\\all desktop\\"},
      // The machine's folder is missing, so the shell's is taken.
      {28, "C:\\shell\\"},
      {30, "bob"},
      {31, "C:"},
      {32, "BOX"},
      {34, "C:"},
      {35, "C:\\roaming\\Vantrell\\"},
      {36, "C:\\roaming\\Vantrell\\"},
  };
  EXPECT_EQ(values, expected);

  facts_.wow64 = false;
  facts_.has_sysnative = false;
  facts_.runs_as_system = true;
  facts_.shell_common_appdata.reset();
  facts_.nt = false;
  SetRegString(HKEY_LOCAL_MACHINE, kShellFolders, "Common AppData", "C:\\all data");
  values = Fill();
  EXPECT_EQ(values[2], "C:\\windows\\system32\\");
  EXPECT_EQ(values[5], "C:\\Program Files (x86)\\");
  EXPECT_EQ(values[6], "C:\\Program Files (x86)\\");
  EXPECT_FALSE(values.contains(28));
  EXPECT_EQ(values[33], "C:\\windows");
  EXPECT_EQ(values[34], "C:");
  EXPECT_EQ(values[36], "C:\\all data\\Vantrell\\");
}

TEST_F(DirMacroFill, UnresolvedMacrosStandForThemselves) {
  QwDirMacroTable table;
  ASSERT_TRUE(QwFillDirMacroTable(table, DirMacroTableKind::kExpansion, facts_));
  EXPECT_EQ(table.Expand("%SF_FONTS%x"), "%SF_FONTS%\\x");
  EXPECT_EQ(table.Expand("%SF_COMMON_APPDAT%"), std::nullopt);
  EXPECT_EQ(table.Expand("%SystemRoot%"), "%SystemRoot%");

  ASSERT_EQ(DeleteRegTree(HKEY_CURRENT_USER, kShellFolders), ERROR_SUCCESS);
  QwDirMacroTable empty;
  EXPECT_FALSE(QwFillDirMacroTable(empty, DirMacroTableKind::kById, facts_));
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(DirMacros, ProgramFilesMapToTheOtherBitness) {
  const QxStr w6432 = QxStr(QwGetDirMacroValue(kMacroProgramW6432)).TrimRight('\\');
  const struct {
    const char* expanded;
    const char* macro;
    std::optional<QxStr> mapped;
  } cases[] = {
      {"C:\\Program Files (x86)\\", "%ProgramFiles%", "C:\\Program Files\\"},
      {"C:\\Program Files\\", "%PROGRAMFILES%", "C:\\Program Files\\"},
      {"C:\\Program Files (x86)\\Common Files\\", "%CommonProgramFiles%",
       "C:\\Program Files\\Common Files\\"},
      {"C:\\Program Files\\", "%ProgramFiles(x86)%", "C:\\Program Files (x86)\\"},
      {"C:\\Program Files (x86)\\", "%ProgramFiles(x86)%", "C:\\Program Files (x86)\\"},
      {"C:\\Program Files\\", "%ProgramW6432%", "C:\\Program Files (x64)\\"},
      {"C:\\x\\", "%CommonProgramFiles(x86)%", w6432 + " (x86)\\Common Files\\"},
      {"C:\\x\\", "%CommonProgramW6432%", w6432 + " (x64)\\Common Files\\"},
      {"C:\\x\\", "%windir%", std::nullopt},
      // A folder that ends within its marker is no reason to fail.
      {"C:\\Ax86\\", "%CommonFiles%", "C:\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QwMapProgramFilesMacro(c.expanded, c.macro), c.mapped) << c.macro;
  }
  EXPECT_TRUE(
      QwMapProgramFilesMacro("", "%winsysnative%").value_or("").MatchNoCase("*\\Sysnative\\"));
}

TEST(DirMacros, AListOfTablesExpandsInTurn) {
  QwDirMacroTable first;
  first.AddEntry(4, "%ProgramFiles%", "C:\\Program Files (x86)\\");
  QwDirMacroTable second;
  second.AddEntry(0, "%name%", "App");
  QxStr text = "%ProgramFiles%%name%\\a.exe";
  EXPECT_TRUE(QwExpandDirMacroList(text, {&first, &second}, true));
  // The macro that the last finding table matched decides; "%name%" maps to nothing.
  EXPECT_EQ(text, "C:\\Program Files (x86)\\App\\a.exe");
  text = "%name%";
  EXPECT_FALSE(QwExpandDirMacroList(text, {&first, &second}, true));
  EXPECT_TRUE(QwExpandDirMacroList(text, {&first, &second}, false));
  EXPECT_EQ(text, "App");
}

TEST(DirMacros, AMappedFolderKeepsTheRestOfTheText) {
  QwDirMacroTable wow64;
  wow64.AddEntry(4, "%ProgramFiles%", "C:\\Program Files (x86)\\");
  wow64.AddEntry(5, "%ProgramFiles(x86)%", "C:\\Program Files (x86)\\");
  QwDirMacroTable plain;
  plain.AddEntry(5, "%ProgramFiles(x86)%", "C:\\Program Files\\");
  plain.AddEntry(2, "%winsysnative%", "C:\\windows\\system32\\");
  const QxStr sysnative = QwMapProgramFilesMacro("", "%winsysnative%").value_or("?");
  const struct {
    const QwDirMacroTable* table;
    const char* text;
    QxStr expanded;
  } cases[] = {
      {&wow64, "%ProgramFiles%Vendor\\app.exe", "C:\\Program Files\\Vendor\\app.exe"},
      {&wow64, "\"%ProgramFiles%x86 tools\\a.exe\" /x %ProgramFiles%b",
       "\"C:\\Program Files\\x86 tools\\a.exe\" /x C:\\Program Files\\b"},
      {&wow64, "%ProgramFiles(x86)%Vendor", "C:\\Program Files (x86)\\Vendor"},
      {&plain, "%ProgramFiles(x86)%Vendor\\app.exe", "C:\\Program Files (x86)\\Vendor\\app.exe"},
      {&plain, "%winsysnative%drivers\\etc", sysnative + "drivers\\etc"},
  };
  for (const auto& c : cases) {
    QxStr text = c.text;
    EXPECT_TRUE(QwExpandDirMacroList(text, {c.table}, true)) << c.text;
    EXPECT_EQ(text, c.expanded) << c.text;
  }
}

}  // namespace
