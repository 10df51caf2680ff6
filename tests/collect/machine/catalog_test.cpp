#include "collect/machine/catalog.h"

#include "collect/machine/machine.h"
#include "tests/collect/machine/machine_fixture.h"

namespace {

constexpr char kStamp[] = "01d2a4c4f0c0e00012c";

// A row of fifteen columns with the path, name, title and number given.
std::string Row(const char* path, const char* name, const char* title, unsigned long number) {
  return std::string(QxStr::Format("%s|%s|v|p|1|-2|%s|%lu|%s|%s|x|0|7|9|3\n", path, name, title,
                                   number, kStamp, kStamp)
                         .View());
}

std::vector<std::string> Names(const QxSoftwareCatalog& catalog) {
  std::vector<std::string> names;
  for (const auto& entry : catalog.GetEntries()) {
    names.push_back(std::string(entry->GetName().View()) + "/" +
                    std::to_string(entry->GetNumber()) + "/" +
                    std::string(std::get<QxStr>(entry->Get(QxCatalogEntry::kTitleColumn)).View()));
  }
  return names;
}

TEST(Catalog, ReadsRowsInOrderOfNameAndNumber) {
  const TestFolder folder;
  folder.Write("software.cat", "RI 2\n" + Row("C:\\a.exe", "Zeta", "z", 1) +
                                   Row("C:\\Apps\\tool.exe", "alpha", "", 2) +
                                   Row("", "ALPHA", "", 2) + Row("", "Alpha", "", 1) +
                                   Row("C:\\b.exe", "beta", "b", 4000000000u));
  QxSoftwareCatalog catalog;
  ASSERT_TRUE(catalog.Load(folder.Path()));
  EXPECT_TRUE(catalog.IsLoaded());
  // Of two rows equal in name and number, the first stays.
  EXPECT_THAT(Names(catalog), testing::ElementsAre("Alpha/1/unknown", "alpha/2/tool",
                                                   "beta/4000000000/b", "Zeta/1/z"));
  const QxCatalogEntry& first = **catalog.GetEntries().begin();
  EXPECT_EQ(first.GetCatalog(), &catalog);
  EXPECT_EQ(std::get<long>(first.Get(5)), -2);
  EXPECT_EQ(std::get<QxFileTime>(first.Get(8)).Format(), kStamp);
  EXPECT_EQ(std::get<long>(first.Get(12)), 7);

  // Loading again adds to what is held.
  folder.Write("more.cat", "ri 5\n" + Row("", "gamma", "g", 0));
  catalog.Load(folder.Path(), "more.cat");
  EXPECT_EQ(catalog.GetEntries().size(), 5u);
}

TEST(Catalog, WhatCannotBeReadAddsNothing) {
  const TestFolder folder;
  folder.Write("other.cat", "XY 2\n" + Row("", "a", "", 0));
  QxSoftwareCatalog catalog;
  EXPECT_TRUE(catalog.Load(folder.Path(), "other.cat"));
  EXPECT_TRUE(catalog.Load(folder.Path(), "missing.cat"));
  EXPECT_FALSE(catalog.LoadFile("software.cat"));
  EXPECT_TRUE(catalog.GetEntries().empty());
  EXPECT_EQ(catalog.GetCheckMask(), 0x80000000u);
}

TEST(Catalog, AShortRowKeepsTheDefaults) {
  const TestFolder folder;
  QxSoftwareCatalog catalog;
  ASSERT_TRUE(catalog.LoadFile(folder.Write("short.cat", "RI 2\nC:\\x\\short.exe|name\n")));
  const QxCatalogEntry& entry = **catalog.GetEntries().begin();
  EXPECT_EQ(std::get<QxStr>(entry.Get(QxCatalogEntry::kTitleColumn)), "short");
  EXPECT_EQ(std::get<long>(entry.Get(12)), 5);
  EXPECT_EQ(std::get<long>(entry.Get(13)), 0x4000002D);
  // Absent times are the time of reading.
  EXPECT_NE(std::get<QxFileTime>(entry.Get(9)).ToInt64(), 0u);
}

TEST(Catalog, SavesWhatLoadsAgainTheSame) {
  const TestFolder folder;
  const QxStr first = folder.Write(
      "a\\software.cat", "RI 2\n" + Row("C:\\a.exe", "b", "t", 2) + Row("", "a", "", 4000000000u));
  QxSoftwareCatalog catalog;
  ASSERT_TRUE(catalog.LoadFile(first));
  ASSERT_TRUE(catalog.WriteFile(folder.Path("b\\software.cat")));
  EXPECT_THAT(folder.Read("b\\software.cat"),
              testing::StartsWith("\xEF\xBB\xBFRI 2\r\n|a|v|p|1|-2|unknown|4000000000|"));
  QxSoftwareCatalog again;
  again.Load(folder.Path("b\\"));
  EXPECT_EQ(Names(again), Names(catalog));
  QxKVList written;
  QxKVList read;
  (*again.GetEntries().rbegin())->WriteColumns(read);
  (*catalog.GetEntries().rbegin())->WriteColumns(written);
  EXPECT_EQ(read, written);
}

TEST(Catalog, ATextThatWouldShiftTheColumnsFailsTheSave) {
  const TestFolder folder;
  const std::string old = "RI 2\n" + Row("", "a", "", 0);
  QxSoftwareCatalog catalog;
  ASSERT_TRUE(catalog.LoadFile(folder.Write("software.cat", old)));
  for (const char* text : {"one|two", "one\ntwo", "one\rtwo"}) {
    auto entry = std::make_unique<QxCatalogEntry>();
    ASSERT_TRUE(entry->Set(QxCatalogEntry::kNameColumn, QxStr(text)));
    ASSERT_TRUE(catalog.Insert(std::move(entry)));
    EXPECT_FALSE(catalog.Save()) << text;
    EXPECT_THAT(TakeErrorCodes(), testing::ElementsAre(DWORD{ERROR_INVALID_DATA}));
    EXPECT_EQ(folder.Read("software.cat"), old);
    catalog.Clear();
  }
  // A column takes only values of its kind.
  EXPECT_FALSE(QxCatalogEntry().Set(QxCatalogEntry::kNumberColumn, QxStr("1")));
}

class ClientCatalog : public MachineFixture {
 protected:
  QxStr CatalogPath() const { return folder_.Path("server\\state\\qorback\\software.cat"); }
};

TEST_F(ClientCatalog, IsLoadedOnceAndDroppedWithTheUser) {
  QxMachine machine;
  folder_.Write("server\\state\\qorback\\software.cat", "RI 2\n" + Row("", "one", "", 0));
  QxSoftwareCatalog* catalog = machine.GetCatalog();
  ASSERT_NE(catalog, nullptr);
  EXPECT_EQ(catalog->GetEntries().size(), 1u);

  folder_.Write("server\\state\\qorback\\software.cat",
                "RI 2\n" + Row("", "one", "", 0) + Row("", "two", "", 0));
  EXPECT_EQ(machine.GetCatalog(), catalog);
  EXPECT_EQ(catalog->GetEntries().size(), 1u);
  machine.SetUser("bob");
  EXPECT_EQ(machine.GetCatalog()->GetEntries().size(), 2u);

  // Without the directory there is none.
  context_.Set("DirUserServer", "");
  machine.ReleaseCatalog();
  EXPECT_EQ(machine.GetCatalog(), nullptr);
}

TEST_F(ClientCatalog, ReplacingSavesTheOldOne) {
  QxMachine machine;
  folder_.Write("server\\state\\qorback\\software.cat", "RI 2\n" + Row("", "old", "", 0));
  ASSERT_NE(machine.GetCatalog(), nullptr);
  auto extra = std::make_unique<QxCatalogEntry>();
  extra->Set(QxCatalogEntry::kNameColumn, QxStr("added"));
  machine.GetCatalog()->Insert(std::move(extra));

  ASSERT_TRUE(machine.ReplaceCatalog(folder_.Write("new.cat", "RI 2\n" + Row("", "new", "", 0))));
  EXPECT_THAT(Names(*machine.GetCatalog()), testing::ElementsAre("new/0/unknown"));
  QxSoftwareCatalog saved;
  saved.LoadFile(CatalogPath());
  EXPECT_THAT(Names(saved), testing::ElementsAre("added/0/unknown", "old/0/unknown"));

  EXPECT_FALSE(machine.ReplaceCatalog("bare.cat"));
  EXPECT_TRUE(machine.LoadBackupCatalog(&saved));
  EXPECT_FALSE(machine.LoadBackupCatalog(nullptr));
  EXPECT_FALSE(machine.LoadCatalog(nullptr));
}

}  // namespace
