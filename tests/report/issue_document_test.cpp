#include "report/issue_document.h"

#include "tests/support/report_fixture.h"
#include "tests/support/test.h"

namespace {

TEST(IssueDocument, ListsClassesAndInstancesIgnoringCase) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("A", "one", {}));
  document.AddInstance(MakeInstance("B", "two", {}));
  document.AddInstance(MakeInstance("a", "three", {}));
  document.AddInstance(MakeInstance("A", "One", {}));
  EXPECT_EQ(QxListInstances(document, ""), "A,B");
  EXPECT_EQ(QxListInstances(document, "a"), "one,three,One");
  EXPECT_EQ(QxListInstances(document, "missing"), "");
  EXPECT_EQ(document.GetInstanceCount(), 4);
  // The first of two equal names, in list order, is the one found.
  EXPECT_EQ(document.FindInstance("a", "ONE"), document.GetInstances()[0].get());
}

TEST(IssueDocument, ReadsPropertiesOfTheFirstMatchingInstance) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Os", "Main", {{"Version", "6.1"}}));
  QxStr value = "stale";
  EXPECT_TRUE(QxGetInstanceProperty(document, "OS", "main", "version", value));
  EXPECT_EQ(value, "6.1");
  EXPECT_TRUE(QxGetInstanceProperty(document, "Os", "Main", "Build", value));
  EXPECT_EQ(value, "");
  value = "stale";
  EXPECT_FALSE(QxGetInstanceProperty(document, "Os", "Other", "Version", value));
  EXPECT_EQ(value, "");
}

TEST(IssueDocument, KeepsTheFirstPropertyOfOneName) {
  auto instance = MakeInstance("C", "i", {{"Name", "first"}, {"NAME", "second"}, {"b", ""}});
  ASSERT_EQ(instance->properties.size(), 2u);
  EXPECT_EQ(instance->FindProperty("name")->value, "first");
  EXPECT_EQ(instance->properties.begin()->second->name, "b");
}

TEST(IssueDocument, StaysIndexedAsInstancesGo) {
  QxIssueDocument document;
  for (const char* key : {"x", "y", "z"}) document.AddInstance(MakeInstance("Gone", key, {}));
  document.AddInstance(MakeInstance("Kept", "k", {}));
  QxCimInstance& second = *document.GetInstances()[1];
  EXPECT_TRUE(document.RemoveInstance(second));
  EXPECT_EQ(QxListInstances(document, "gone"), "x,z");
  EXPECT_EQ(document.RemoveClass("GONE"), 2u);
  EXPECT_EQ(document.RemoveClass("Gone"), 0u);
  EXPECT_EQ(QxListInstances(document, ""), "Kept");
  EXPECT_FALSE(document.FindInstance("Gone", "x"));

  // A class that comes back is listed after the classes that stayed.
  document.AddInstance(MakeInstance("Gone", "new", {}));
  EXPECT_EQ(QxListInstances(document, ""), "Kept,Gone");

  QxIssueDocument other;
  EXPECT_FALSE(document.RemoveInstance(other.AddInstance(MakeInstance("Kept", "k", {}))));
  EXPECT_EQ(document.GetInstanceCount(), 2);
}

TEST(IssueDocument, DropsTheBase64MarkWithTheValue) {
  QxCimProperty property;
  property.valueAttributes = {{"zkcEncode", "base64"}, {"other", "1"}};
  property.SetValue("plain");
  EXPECT_EQ(property.value, "plain");
  EXPECT_EQ(property.valueAttributes, (std::map<QxStr, QxStr, ByteOrder>{{"other", "1"}}));
}

TEST(IssueDocument, FindsTrimmedTextsInTheFirstEntries) {
  const std::vector<QxStr> list = {" Os ", "Drives", "Printers"};
  EXPECT_TRUE(QxIsStringInList(list, 3, "os"));
  EXPECT_TRUE(QxIsStringInList(list, 9, "printers"));
  EXPECT_FALSE(QxIsStringInList(list, 2, "Printers"));
  EXPECT_FALSE(QxIsStringInList(list, 3, "Drive"));
}

}  // namespace
