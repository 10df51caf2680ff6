/*
 * Checks loading and saving of key-value text, both as a whole and by section. Loading converts
 * each encoding to the ANSI code page and drops comment lines; saving writes UTF-8 with a mark
 * unless the context names another encoding. Failures to save go to the shared error list, whereas
 * a missing file only shows in the result. Sections can come from any location whose protocol is
 * registered.
 */
#include "cross/util/textfiles/kv_file.h"

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/location/remote_object.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class KvFile : public testing::Test {
 protected:
  // The error list is shared between tests, and several of them expect it to be empty.
  void SetUp() override { QxClearErrors(); }

  TestFolder folder_;
};

TEST_F(KvFile, LoadsEachEncodingWithoutItsComments) {
  const struct {
    const char* name;
    // A std::string, because the UTF-16 bytes contain nulls at which a plain pointer's text would
    // end.
    std::string bytes;
  } cases[] = {
      {"ANSI", "; note\r\na=\xE9\r\n;x\nb=2"},
      {"UTF-8", "\xEF\xBB\xBF; note\r\na=\xC3\xA9\r\n;x\nb=2"},
      {"UTF-16", std::string("\xFF\xFE;\0\r\0\n\0a\0=\0\xE9\0\r\0\n\0b\0=\0"
                             "2\0",
                             24)},
  };
  for (const auto& [name, bytes] : cases) {
    const QxKvFile file(folder_.Write("a.ini", bytes));
    EXPECT_TRUE(file.IsLoaded()) << name;
    // A comment goes together with its line end, while the line ends of other lines stay as they
    // were.
    EXPECT_EQ(file.GetText(), "a=\xE9\r\nb=2") << name;
    EXPECT_EQ(file.GetPosition(), 0u) << name;
  }
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(KvFile, KeepsALongLineWhole) {
  // The semicolon is far into the line. If a long line were read in pieces, one starting there
  // must not pass for a comment.
  const std::string value(20000, 'v');
  const QxKvFile file(folder_.Write("a.ini", "a=" + value + ";x\n"));
  EXPECT_EQ(file.GetText(), "a=" + value + ";x\n");
}

TEST_F(KvFile, FailsQuietlyWithoutAFile) {
  // The second path is the folder itself, which exists but can't be read as a file.
  for (const QxStr& path : {folder_.Path("missing.ini"), folder_.Path()}) {
    QxKvFile file(path);
    EXPECT_FALSE(file.IsLoaded()) << path.c_str();
    EXPECT_EQ(file.GetText(), "");
  }
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(KvFile, SavesInPlaceOfTheOldFile) {
  const QxStr path = folder_.Write("a.ini", "old");
  // A plain overwrite would fail on a read-only file, so this shows that saving gets past the
  // attribute.
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
  QxKvFile file;
  file.Write("a=\xE9\nb=2\n");
  EXPECT_TRUE(file.Save(path));
  EXPECT_EQ(folder_.Read("a.ini"),
            "\xEF\xBB\xBF"
            "a=\xC3\xA9\nb=2\n");
  // No temporary file may remain beside the saved one.
  EXPECT_THAT(folder_.List(), ElementsAre("a.ini"));

  // The "file:" prefix is accepted, and the folder "new", absent from the listing above, is no
  // obstacle.
  EXPECT_TRUE(file.Save("file:" + folder_.Path("new\\b.ini")));
  EXPECT_EQ(QxKvFile(folder_.Path("new\\b.ini")).GetText(), "a=\xE9\nb=2\n");
  EXPECT_THAT(TakeErrorCodes(), IsEmpty());
}

TEST_F(KvFile, SavesInTheContextsEncoding) {
  // The context table is global. The checks below are EXPECTs, which carry on after a failure, so
  // the old table is put back in any case.
  const ZkcContextTable saved = ZkcExchangeContextTable({});
  ZkcSetContextValue("Encoding", "mb");
  QxKvFile file;
  file.Write("a=\xE9\n");
  EXPECT_TRUE(file.Save(folder_.Path("a.ini")));
  EXPECT_EQ(folder_.Read("a.ini"), "a=\xE9\n");
  ZkcExchangeContextTable(saved);
}

TEST_F(KvFile, SavingNothingDeletesTheFile) {
  const QxStr path = folder_.Write("a.ini", "old");
  // An object without text removes the file and doesn't leave an empty one.
  EXPECT_TRUE(QxKvFile().Save(path));
  EXPECT_FALSE(folder_.Has("a.ini"));
}

TEST_F(KvFile, ReportsAFileThatCantBeWritten) {
  QxKvFile file;
  file.Write("a=1\n");
  EXPECT_FALSE(file.Save("ftp://host/a.ini"));
  // The cause comes first and the failed write after it.
  EXPECT_THAT(TakeErrorCodes(), ElementsAre(kErrUnknownProtocol, kErrWriteFile));
  // Saved a second time because TakeErrorCodes has emptied the list.
  const std::optional<QxErr> error = (file.Save("ftp://host/a.ini"), QxGetLastError());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->text, "Unable to write file: ftp://host/a.ini");

  // A directory in the way: the old directory stays, and nothing is left beside it.
  folder_.Write("taken\\inside.txt", "");
  EXPECT_FALSE(file.Save(folder_.Path("taken")));
  EXPECT_TRUE(folder_.Has("taken\\inside.txt"));
  EXPECT_THAT(folder_.List(), ElementsAre("taken"));
}

// A remote kind whose download is a fixed text.
class FixedRemote : public QxRemoteObject {
 public:
  using QxRemoteObject::QxRemoteObject;
  static std::unique_ptr<QxUncObject> Create(const QxStr& location) {
    return std::make_unique<FixedRemote>(location);
  }
  // Stands for the download: the loader gets its text from the file written at the destination.
  bool GetLocalFile(const QxStr& destination) override {
    WriteFileBytes(destination, "[One]\na=1\n");
    return true;
  }
};

// One section, read alone, is what the whole file's reading gives for it.
TEST_F(KvFile, LoadsOneSectionAsTheWholeFileHasIt) {
  const char* const texts[] = {
      "top=0\r\n[Main]\r\na=1\r\nb = 2\r\n[Other]\r\na=3\r\n",
      // The first of two sections with one name, the case ignored.
      "[main]\na=1\n[Main]\na=2\nc=3\n",
      // A key given twice turns the section's lines into keys.
      "[Main]\na=1\nA=2\n[Other]\nx=1\n",
      // A header that the list's reader doesn't take for one stays in the section.
      "[Main]\na=1\n\r[Other]\nb=2\n[Last]\n",
      "[Main] ; note\n;a=0\na=1\n[[Main]]\n",
      "[Other]\na=1\n",
      "",
  };
  for (const char* text : texts) {
    const QxStr path = folder_.Write("one.ini", text);
    // The whole file's map is the reference, so a change in how sections are parsed has to reach
    // both readers.
    const QxKVListMap whole = QxLoadKVListMap(path).value();
    for (const char* section : {"Main", "main", "Other", "Last", "Missing"}) {
      const auto found = whole.find(section);
      // A section that isn't there gives an empty list; only a file that can't be read gives no
      // value, as checked after the loop.
      EXPECT_EQ(QxLoadKVSection(path, section), found == whole.end() ? QxKVList() : found->second)
          << text << " " << section;
    }
  }
  EXPECT_FALSE(QxLoadKVSection(folder_.Path("missing.ini"), "Main"));
}

TEST_F(KvFile, LoadsSectionsFromAnyLocation) {
  // Nothing here takes the registration back, so the prefix must not be one that other tests rely
  // on.
  QxUncObject::RegisterProtocol("fixed:", FixedRemote::Create);
  EXPECT_EQ(QxLoadKVListMap("fixed://host/a.ini"), (QxKVListMap{{"One", {{"a", "1"}}}}));
  EXPECT_EQ(QxLoadKVListMap(folder_.Write("b.ini", "[two]\nb=2\n")),
            (QxKVListMap{{"two", {{"b", "2"}}}}));
  EXPECT_FALSE(QxLoadKVListMap(folder_.Path("missing.ini")));
  EXPECT_FALSE(QxLoadKVListMap(""));
}

}  // namespace
