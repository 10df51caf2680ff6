#include "report/view_spec.h"

#include "cross/util/xml/xml_tree.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// A view specification of the given entries, written as the file a help desk would ship.
QxStr WriteViewSpec(const TestFolder& folder, std::vector<std::unique_ptr<QxCimInstance>> entries) {
  QwXMLTree tree;
  tree.Create();
  QwXMLNode root = tree.CreateRoot("VIEWSPEC");
  for (const auto& entry : entries) {
    QxWriteCimInstance(root.AddChild("VALUE.OBJECTWITHPATH"), *entry, {});
  }
  const QxStr path = folder.Path("view.xml");
  EXPECT_TRUE(tree.Save(path));
  return path;
}

std::vector<std::unique_ptr<QxCimInstance>> Entries(auto... entries) {
  std::vector<std::unique_ptr<QxCimInstance>> list;
  (list.push_back(std::move(entries)), ...);
  return list;
}

class ViewSpec : public testing::Test {
 protected:
  void Read(std::vector<std::unique_ptr<QxCimInstance>> entries) {
    QxStr error;
    ASSERT_EQ(QxReadViewSpec(WriteViewSpec(folder_, std::move(entries)), document_, error),
              kIssueReadOk)
        << error.c_str();
  }
  void AddIssueClasses(std::initializer_list<const char*> classes) {
    int number = 0;
    for (const char* name : classes) {
      document_.AddInstance(MakeInstance(name, QxStr::Format("%d", ++number),
                                         {{"Port", "LPT1"}, {"Driver", "x"}, {"Secret", "y"}}));
    }
  }

  TestFolder folder_;
  QxIssueDocument document_;
};

TEST_F(ViewSpec, NamesClassesAndPropertiesAndFallsBackToTheirOwnNames) {
  Read(Entries(MakeInstance("ZKCDisplay_Printers", "Installed printers",
                            {{"ClassVisibility", "All"},
                             {"Port_Display", ""},
                             {"Driver_Display", "Driver in use"},
                             {"AnalystRequired", ""}}),
               MakeInstance("ZKCDisplay_", "Bare prefix", {{"AnalystRequired", "1"}})));
  const QxDisplayView view(document_);
  EXPECT_EQ(view.GetSectionDisplayName("printers"), "Installed printers");
  EXPECT_EQ(view.GetSectionDisplayName("Drives"), "Drives");
  EXPECT_EQ(view.GetKeyDisplayName("Printers", "Port"), "");
  EXPECT_EQ(view.GetKeyDisplayName("Printers", "Driver"), "Driver in use");
  EXPECT_EQ(view.GetKeyDisplayName("Printers", "Name"), "Name");
  EXPECT_FALSE(view.IsSectionRequired("Printers"));
  EXPECT_EQ(view.GetRequiredSections(), "Printers");
}

TEST_F(ViewSpec, ShowsEachUserTheClassesAndPropertiesMeantForThem) {
  Read(Entries(
      MakeInstance("ZKCDisplay_A", "A", {{"ClassVisibility", "All"}, {"CompatibleClasses", "B"}}),
      MakeInstance("ZKCDisplay_B", "B", {{"ClassVisibility", "All"}}),
      MakeInstance("ZKCDisplay_Secrets", "S",
                   {{"ClassVisibility", "Analyst"},
                    {"Secret_Visibility", "Nobody"},
                    {"AnalystRequired", "yes"}})));
  AddIssueClasses({"A", "B", "Secrets", "Plain"});
  const QxDisplayView view(document_);
  EXPECT_EQ(view.GetDisplaySections("analyst"), "Secrets,A,Plain");
  EXPECT_EQ(view.GetDisplaySections("User"), "A,Plain");
  EXPECT_EQ(view.GetDisplayKeys("Secrets", "ANALYST"), "Driver,Port");
  EXPECT_EQ(view.GetDisplayKeys("Secrets", "User"), "");
  EXPECT_EQ(view.GetDisplayKeys("Plain", "User"), "Driver,Port,Secret");
  EXPECT_EQ(view.GetSectionVisibility("secrets"), "Analyst");
  EXPECT_EQ(view.GetKeyVisibility("Secrets", "Secret"), "Nobody");
  EXPECT_EQ(view.GetCompatibleClasses("A"), "B");

  QxIssueDocument reversed;
  QxStr error;
  ASSERT_EQ(QxReadViewSpec(folder_.Path("view.xml"), reversed, error), kIssueReadOk);
  reversed.AddInstance(MakeInstance("B", "1", {}));
  reversed.AddInstance(MakeInstance("A", "2", {}));
  EXPECT_EQ(QxDisplayView(reversed).GetDisplaySections("User"), "A,B");
}

TEST_F(ViewSpec, ReportsAFileWithoutEntries) {
  QxStr error;
  EXPECT_EQ(QxReadViewSpec(folder_.Write("empty.xml", "<VIEWSPEC/>"), document_, error),
            kIssueReadFailed);
  EXPECT_EQ(error, "cannot find node \"/VIEWSPEC/VALUE.OBJECTWITHPATH\" in the xml file");
  EXPECT_EQ(QxReadViewSpec(folder_.Write("bad.xml", "<VIEWSPEC>"), document_, error),
            kIssueReadFailed);
  EXPECT_TRUE(document_.displayEntries.empty());
}

}  // namespace
