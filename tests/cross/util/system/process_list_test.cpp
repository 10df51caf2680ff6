#include "cross/util/system/process_list.h"

#include "tests/support/test.h"

namespace {

TEST(ProcessList, HoldsThisProcessEitherWay) {
  QxStr path;
  path.ReleaseBuffer(GetModuleFileNameA(nullptr, path.GetBuffer(MAX_PATH), MAX_PATH));
  const QxStr file = path.Slice(path.ReverseFind('\\') + 1, path.GetLength());
  const DWORD id = GetCurrentProcessId();

  const std::optional<QxStrSet> modules = QwGetProcessList(ProcessListWay::kPsapi);
  ASSERT_TRUE(modules);
  EXPECT_TRUE(modules->Contains(QxStr::Format("%s(%lu)", path.c_str(), id)));
  const std::optional<QxStrSet> snapshot = QwGetProcessList(ProcessListWay::kToolhelp);
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->Contains(QxStr::Format("%s (%lu)", file.c_str(), id)));
}

TEST(ProcessList, FindsTheShellByItsFileName) {
  const struct {
    std::vector<const char*> entries;
    std::optional<DWORD> id;
  } cases[] = {
      {{"C:\\windows\\notepad.exe(12)", "C:\\windows\\explorer.exe(345)"}, 345},
      {{"EXPLORER.EXE (77)"}, 77},
      {{"C:\\tools\\explorer.exe.bak\\x.exe(5)", "C:\\myexplorer.exe(6)"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& c : cases) {
    QxStrSet processes;
    for (const char* entry : c.entries) processes.Add(entry);
    EXPECT_EQ(QwFindExplorerProcessId(processes), c.id) << testing::PrintToString(c.entries);
  }
}

}  // namespace
