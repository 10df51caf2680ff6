#include "cross/util/keyvalue/kv_list.h"

#include "tests/support/test.h"

namespace {

std::string ReadAndWrite(std::string_view text) {
  QxStream in(text);
  QxKVList list;
  list.Read(in);
  QxStream out;
  list.Write(out);
  return std::string(out.GetText());
}

TEST(KVList, ReadsAndWritesItsFormat) {
  EXPECT_EQ(ReadAndWrite("b = x=y \r\n;note\n\nalone\nA=1\n[next]\nc=3"), "A=1\nalone=\nb = x=y\n");
  EXPECT_EQ(ReadAndWrite("a=1\nb=2\nA=3\n"), "a=1\nA=3\nb=2\n");
}

TEST(KVList, KeepsTypedValues) {
  QxKVList list = {{"empty", ""}, {"negative", "-5"}};
  EXPECT_TRUE(list.AddULong("big", 4294967295));
  EXPECT_FALSE(list.AddLong("BIG", 1));
  EXPECT_EQ(list.GetULong("Big"), 4294967295u);
  EXPECT_EQ(list.GetLong("negative"), -5);
  EXPECT_EQ(list.GetBool("negative"), true);
  EXPECT_FALSE(list.GetULong("negative"));
  EXPECT_FALSE(list.GetLong("empty"));
  list.Merge({{"EMPTY", "1"}}, Overwrite::kYes);
  list.Merge({{"empty", "2"}}, Overwrite::kNo);
  EXPECT_EQ(list.GetLong("empty"), 1);
}

TEST(KVList, RemovesIndexedEntriesUpToTheFirstGap) {
  QxKVList list = {{"other", ""}};
  for (const int index : {1, 2, 3, 5}) list.AddIndexedBool(index, true, "n");
  list.RemoveIndexed("N");
  EXPECT_EQ(list, (QxKVList{{"n0005", "1"}, {"other", ""}}));
}

TEST(KVListMap, ReadsSections) {
  QxStream stream("lost=1\n[One] ; note\r\na=1\n;x\n[two]\n[ONE]\na=2\n");
  QxKVListMap map;
  map.Read(stream);
  EXPECT_EQ(map, (QxKVListMap{{"One", {{"a", "1"}}}, {"two", {}}}));
}

}  // namespace
