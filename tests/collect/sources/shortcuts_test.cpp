#include "collect/sources/shortcuts.h"

#include <shlobj.h>

#include "cross/util/com/com_ptr.h"
#include "cross/util/text/converted_text.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

class Shortcuts : public testing::Test {
 protected:
  Shortcuts() { CoInitialize(nullptr); }
  ~Shortcuts() override { CoUninitialize(); }

  static void MakeShortcut(const QxStr& path, const QxStr& target, const char* description) {
    ComPtr<IShellLinkA> link;
    ASSERT_HRESULT_SUCCEEDED(link.Create(CLSID_ShellLink, CLSCTX_INPROC_SERVER));
    link->SetPath(target.c_str());
    link->SetDescription(description);
    const ComPtr<IPersistFile> file = link.As<IPersistFile>();
    ASSERT_TRUE(file);
    ASSERT_HRESULT_SUCCEEDED(file->Save(QwConvertedText::WideFromAnsi(path).c_str(), TRUE));
  }

  // A program of the test's own, which the shortcuts lead to.
  QxStr CopyProgram(const QxStr& name) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const QxStr copy = folder_.Path(name);
    folder_.Write(name, "");
    EXPECT_TRUE(CopyFileA(program, copy.c_str(), FALSE));
    return copy;
  }

  TestFolder folder_;
};

TEST_F(Shortcuts, AShortcutLeadsToItsProgramWithItsDescription) {
  const QxStr program = CopyProgram("bin\\pad.exe");
  const QxStr shortcut = folder_.Path("menu\\pad.lnk");
  folder_.Write("menu\\pad.lnk", "");
  MakeShortcut(shortcut, program, "Edits text");
  QxStr description;
  EXPECT_EQ(QxResolveShortcut(shortcut, description), program);
  EXPECT_EQ(description, "Edits text");

  EXPECT_FALSE(QxResolveShortcut(folder_.Write("menu\\broken.lnk", "not a shortcut"), description));
  DeleteFileA(program.c_str());
  EXPECT_FALSE(QxResolveShortcut(shortcut, description));
}

TEST_F(Shortcuts, TheScanReportsShortcutsToProgramsThatExist) {
  const QxStr program = CopyProgram("bin\\wordpad.exe");
  const QxStr gone = CopyProgram("bin\\gone.exe");
  folder_.Write("bin\\readme.txt", "r");
  const auto shortcut = [&](const QxStr& name, const QxStr& target) {
    folder_.Write(name, "");
    MakeShortcut(folder_.Path(name), target, "d");
  };
  shortcut("Programs\\Accessories\\Word Pad.lnk", program);
  shortcut("Programs\\Gone.lnk", gone);
  shortcut("Programs\\Readme.lnk", folder_.Path("bin\\readme.txt"));
  shortcut("Common\\Pad again.lnk", program);
  DeleteFileA(gone.c_str());

  std::vector<QxLnkRecord> records;
  // The programs' folder lies inside the list's first directory, so it is scanned once.
  EXPECT_TRUE(QxScanShortcutsIn({folder_.Path(), folder_.Path("Programs")}, records));
  ASSERT_EQ(records.size(), 2u);
  const QxLnkRecord& word_pad = records[0].display_name == "Word Pad" ? records[0] : records[1];
  EXPECT_EQ(word_pad.display_name, "Word Pad");
  EXPECT_EQ(word_pad.folder, "Accessories");
  EXPECT_EQ(word_pad.description, "d");
  EXPECT_EQ(word_pad.target.name, "wordpad.exe");
  EXPECT_EQ(word_pad.target.directory, folder_.Path("bin\\"));
}

}  // namespace
