#include "report/issue_file_writer.h"

#include "cross/util/text/string_util.h"
#include "tests/report/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

// The file's line ends are CR LF.
std::string WithCrLf(std::string_view text) {
  QxStr lines(text);
  QwStrReplace(lines, "\n", "\r\n", Occurrences::kAll, Case::kMatch);
  return std::string(lines.View());
}

constexpr char kHead[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>

<UPLOADINFO>
   <UPLOADDATA USERNAME="user1" PRODUCTID="Zkc User" PRODUCTNAME="velquay" PROBLEMDESCRIPTION="Printer does not print" Severity="2"/>
   <DataCollection>
      <Snapshot Timestamp="20230315142530.000000+000">
         <CIM CIMVERSION="2.0" DTDVERSION="2.0">
            <DECLARATION>
)";

constexpr char kTail[] = R"(            </DECLARATION>
         </CIM>
      </Snapshot>
   </DataCollection>
</UPLOADINFO>
)";

std::string Instance(std::string_view host, std::string_view properties) {
  return std::string(R"(                  <VALUE.OBJECTWITHPATH>
                     <INSTANCEPATH>
                        <NAMESPACEPATH>
                           <HOST>)") +
         std::string(host) + R"(</HOST>
                           <LOCALNAMESPACEPATH>
                              <NAMESPACE NAME="root"/>
                              <NAMESPACE NAME="dorvane"/>
                           </LOCALNAMESPACEPATH>
                        </NAMESPACEPATH>
                        <INSTANCENAME CLASSNAME="Notes">
                           <KEYBINDING NAME="Notes_Binding">
                              <KEYVALUE>first</KEYVALUE>
                           </KEYBINDING>
                        </INSTANCENAME>
                     </INSTANCEPATH>
)" + std::string(properties) +
         "                  </VALUE.OBJECTWITHPATH>\n";
}

std::string Report(std::string_view instances) {
  return WithCrLf(std::string(kHead) + "               <DECLGROUP.WITHPATH>\n" +
                  std::string(instances) + "               </DECLGROUP.WITHPATH>\n" + kTail);
}

QxIssueDocument& ExampleReport(QxIssueDocument& document) {
  FillHeader(document);
  document.AddInstance(
      MakeInstance("Notes", "first", {{"Text", "a<b"}, {"Notes_Binding", "first"}}));
  return document;
}

TEST(IssueFileWriter, WritesTheReportsLayout) {
  QxIssueDocument document;
  EXPECT_EQ(QxFormatIssueFile(ExampleReport(document)),
            Report(Instance("PC1", R"(                     <INSTANCE CLASSNAME="Notes">
                        <PROPERTY NAME="Notes_Binding" TYPE="string">
                           <VALUE>first</VALUE>
                        </PROPERTY>
                        <PROPERTY NAME="Text" TYPE="string">
                           <VALUE>a&lt;b</VALUE>
                        </PROPERTY>
                     </INSTANCE>
)")));
}

TEST(IssueFileWriter, EncodesOneWriteOfTheDocumentThatAsks) {
  const TestFolder folder;
  QxIssueDocument document;
  ExampleReport(document).encode = true;
  document.GetInstances()[0]->FindProperty("Text")->valueAttributes = {{"zkcEncode", "base64"},
                                                                       {"unit", "<b>"}};
  QxIssueDocument other;
  ASSERT_TRUE(QxWriteIssueFile(folder.Path("other.xml"), ExampleReport(other)));
  EXPECT_EQ(folder.Read("other.xml"), QxFormatIssueFile(other));

  ASSERT_TRUE(QxWriteIssueFile(folder.Path("encoded.xml"), document));
  EXPECT_EQ(folder.Read("encoded.xml"),
            Report(Instance("UEMx", R"(                     <INSTANCE CLASSNAME="Notes">
                        <PROPERTY NAME="Notes_Binding" TYPE="string">
                           <VALUE zkcEncode="base64">Zmlyc3Q=</VALUE>
                        </PROPERTY>
                        <PROPERTY NAME="Text" TYPE="string">
                           <VALUE zkcEncode="base64" unit="&lt;b&gt;">YTxi</VALUE>
                        </PROPERTY>
                     </INSTANCE>
)")));
  EXPECT_FALSE(document.encode);
  ASSERT_TRUE(QxWriteIssueFile(folder.Path("encoded.xml"), document));
  EXPECT_THAT(folder.Read("encoded.xml"), testing::HasSubstr("<HOST>PC1</HOST>"));
}

TEST(IssueFileWriter, WritesEmptyPartsAsEmptyElements) {
  QxIssueDocument document;
  FillHeader(document);
  EXPECT_EQ(QxFormatIssueFile(document),
            WithCrLf(std::string(kHead) + "               <DECLGROUP.WITHPATH/>\n" + kTail));
  document.AddInstance(MakeInstance("Notes", "first", {}));
  EXPECT_EQ(QxFormatIssueFile(document),
            Report(Instance("PC1", "                     <INSTANCE CLASSNAME=\"Notes\"/>\n")));
}

TEST(IssueFileWriter, KeepsRawValuesInCData) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Raw", "r", {{"Xml", "<a>x</a>", true}}));
  EXPECT_THAT(
      QxFormatIssueFile(document),
      testing::HasSubstr(WithCrLf("                           <VALUE>\n<![CDATA[\n<a>x</a>\n"
                                  "]]>\n                           </VALUE>\n")));
}

TEST(IssueFileWriter, LeavesTheTargetAloneWhenItCannotWrite) {
  const TestFolder folder;
  const QxStr target = folder.Write("issue.xml", "old");
  // A folder that holds the private name keeps the new file from being made.
  CreateDirectoryA(QxStr::Format("%s.%08lx.tmp", target.c_str(), GetCurrentThreadId()).c_str(),
                   nullptr);
  QxIssueDocument document;
  EXPECT_FALSE(QxWriteIssueFile(target, document));
  EXPECT_EQ(folder.Read("issue.xml"), "old");
  EXPECT_TRUE(QxWriteIssueFile(folder.Path("new\\deeper\\issue.xml"), document));
  EXPECT_EQ(folder.List(),
            (std::vector<QxStr>{
                "issue.xml", QxStr::Format("issue.xml.%08lx.tmp", GetCurrentThreadId()), "new"}));
}

}  // namespace
