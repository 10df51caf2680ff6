#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/text/string_util.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "tests/support/report_fixture.h"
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

std::string Instance(std::string_view host, std::string_view instance_element) {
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
)" + std::string(instance_element) +
         "                  </VALUE.OBJECTWITHPATH>\n";
}

std::string Report(std::string_view instances) {
  return WithCrLf(std::string(kHead) + "               <DECLGROUP.WITHPATH>\n" +
                  std::string(instances) + "               </DECLGROUP.WITHPATH>\n" + kTail);
}

void AddExample(QxIssueDocument& document) {
  FillHeader(document);
  document.AddInstance(
      MakeInstance("Notes", "first", {{"Text", "a<b"}, {"Notes_Binding", "first"}}));
}

class IssueFile : public testing::Test {
 protected:
  std::string Write(QxIssueDocument& document) {
    EXPECT_TRUE(QxWriteIssueFile(path_, document));
    return folder_.Read("issue.xml");
  }

  // What a document reads back as after a write.
  std::unique_ptr<QxIssueDocument> RoundTrip(QxIssueDocument& document) {
    Write(document);
    auto read = std::make_unique<QxIssueDocument>();
    QxStr error;
    EXPECT_EQ(QxReadIssueFile(path_, *read, error), kIssueReadOk) << error.c_str();
    return read;
  }

  QxStr Fails(std::string_view file) {
    folder_.Write("issue.xml", file);
    QxIssueDocument document;
    QxStr error;
    EXPECT_EQ(QxReadIssueFile(path_, document, error), kIssueReadFailed);
    EXPECT_EQ(folder_.Read("issue.xml"), file);
    return error;
  }

  const TestFolder folder_;
  const QxStr path_ = folder_.Path("issue.xml");
};

TEST_F(IssueFile, IsWrittenInTheReportsLayout) {
  QxIssueDocument document;
  AddExample(document);
  EXPECT_EQ(Write(document),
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

TEST_F(IssueFile, IsEncodedForOneWriteOfTheDocumentThatAsks) {
  QxIssueDocument document, other;
  AddExample(document);
  AddExample(other);
  document.encode = true;
  document.GetInstances()[0]->FindProperty("Text")->valueAttributes = {{"zkcEncode", "base64"},
                                                                       {"unit", "<b>"}};
  EXPECT_THAT(Write(other), testing::HasSubstr("<VALUE>a&lt;b</VALUE>"));

  EXPECT_EQ(Write(document),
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
  EXPECT_THAT(Write(document), testing::HasSubstr("<HOST>PC1</HOST>"));
}

TEST_F(IssueFile, ReadsBackWhatWasWritten) {
  QxIssueDocument document;
  AddExample(document);
  document.problemDescription = "two\r\nlines\tand a tab";
  document.AddInstance(MakeInstance("Empty", "none", {}));
  document.AddInstance(MakeInstance("Raw", "r",
                                    {
                                        {"Xml", "<a>]]><![CDATA[<b/>\x01</a>", true},
                                        {"Lines", "one\r\ntwo", true},
                                        {"Plain", "<c>]]>\x02\r\nd"},
                                        {"Accent", "caf\xE9"},
                                    }));
  document.GetInstances()[0]->FindProperty("Text")->valueAttributes = {{"unit", "\"x\""}};
  auto bare = MakeInstance("Bare", "", {{"Said", "hi"}});
  bare->namespaces.clear();
  document.AddInstance(std::move(bare));

  const auto read = RoundTrip(document);
  EXPECT_THAT(folder_.Read("issue.xml"), testing::HasSubstr("<VALUE>caf\xC3\xA9</VALUE>"));
  EXPECT_EQ(read->path, path_);
  EXPECT_EQ(read->xmlVersion, "1.0");
  EXPECT_EQ(read->xmlEncoding, "UTF-8");
  EXPECT_EQ(read->problemDescription, document.problemDescription);
  EXPECT_EQ(read->timestamp, document.timestamp);
  EXPECT_EQ(QxListInstances(*read, ""), "Notes,Empty,Raw,Bare");
  const QxCimInstance& notes = *read->GetInstances()[0];
  EXPECT_EQ(notes.host, "PC1");
  EXPECT_EQ(notes.namespaces, (std::vector<QxStr>{"root", "dorvane"}));
  EXPECT_EQ(notes.keyName, "Notes_Binding");
  EXPECT_EQ(notes.keyValue, "first");
  EXPECT_EQ(notes.FindProperty("text")->value, "a<b");
  EXPECT_EQ(notes.FindProperty("text")->valueAttributes.at("unit"), "\"x\"");
  EXPECT_TRUE(read->GetInstances()[1]->properties.empty());

  // Raw values keep their shape but for what XML can't hold; a CR LF stays one line break.
  const QxCimInstance& raw = *read->GetInstances()[2];
  EXPECT_EQ(raw.properties.size(), 4u);
  EXPECT_EQ(raw.FindProperty("Accent")->value, "caf\xE9");
  EXPECT_TRUE(raw.FindProperty("Xml")->raw);
  EXPECT_EQ(raw.FindProperty("Xml")->value, "<a>]]><![CDATA[<b/></a>");
  EXPECT_EQ(raw.FindProperty("Lines")->value, "one\ntwo");
  EXPECT_FALSE(raw.FindProperty("Plain")->raw);
  EXPECT_EQ(raw.FindProperty("Plain")->value, "<c>]]>\nd");
  EXPECT_TRUE(read->GetInstances()[3]->namespaces.empty());
  EXPECT_EQ(read->GetInstances()[3]->FindProperty("Said")->value, "hi");
}

TEST_F(IssueFile, ReadsAReportWithoutInstances) {
  QxIssueDocument document;
  FillHeader(document);
  EXPECT_EQ(Write(document),
            WithCrLf(std::string(kHead) + "               <DECLGROUP.WITHPATH/>\n" + kTail));
  EXPECT_EQ(RoundTrip(document)->GetInstanceCount(), 0);
}

TEST_F(IssueFile, NamesWhatAFileLacks) {
  const auto Cim = [](std::string_view inside) {
    return "<UPLOADINFO><UPLOADDATA/><DataCollection><Snapshot><CIM>" + std::string(inside) +
           "</CIM></Snapshot></DataCollection></UPLOADINFO>";
  };
  const std::string object =
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH>"
      "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH>"
      "</NAMESPACEPATH></INSTANCEPATH>";
  const struct {
    std::string file;
    const char* error;
  } cases[] = {
      {"<REPORT><UPLOADDATA/></REPORT>", "/UPLOADINFO/UPLOADDATA"},
      {"<UPLOADINFO><UPLOADDATA/></UPLOADINFO>", "/UPLOADINFO/DataCollection/Snapshot"},
      {"<UPLOADINFO><UPLOADDATA/><DataCollection><Snapshot/></DataCollection></UPLOADINFO>",
       "/UPLOADINFO/DataCollection/Snapshot/CIM"},
      {Cim(""),
       "/UPLOADINFO/DataCollection/Snapshot/CIM/DECLARATION/DECLGROUP.WITHPATH/"
       "VALUE.OBJECTWITHPATH"},
      {Cim("<DECLARATION/>"),
       "/UPLOADINFO/DataCollection/Snapshot/CIM/DECLARATION/"
       "DECLGROUP.WITHPATH/VALUE.OBJECTWITHPATH"},
      {Cim("<DECLARATION><DECLGROUP.WITHPATH><VALUE.OBJECTWITHPATH/></DECLGROUP.WITHPATH>"
           "</DECLARATION>"),
       "INSTANCEPATH/NAMESPACEPATH/LOCALNAMESPACEPATH/NAMESPACE"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Fails(test.file),
              QxStr::Format("cannot find node \"%s\" in the xml file", test.error));
  }
  EXPECT_EQ(Fails(Cim("<DECLARATION><DECLGROUP.WITHPATH>" + object +
                      "</VALUE.OBJECTWITHPATH></DECLGROUP.WITHPATH></DECLARATION>")),
            "cannot find instance's property in the xml file");
}

TEST_F(IssueFile, RefusesMalformedFilesUntouched) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  std::string laughs = "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">";
  for (char level = 'b'; level <= 'k'; ++level) {
    laughs += QxStr::Format("<!ENTITY %c \"%s\">", level, std::string(10, '&').c_str()).c_str();
    std::string refs;
    for (int i = 0; i < 10; ++i) refs += QxStr::Format("&%c;", level - 1).c_str();
    laughs.replace(laughs.rfind(std::string(10, '&')), 10, refs);
  }
  laughs += "]><UPLOADINFO>&k;</UPLOADINFO>";
  const std::string external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"" +
                               std::string(folder_.Path("secret.xml")) +
                               "\">]><UPLOADINFO>&x;</UPLOADINFO>";
  folder_.Write("secret.xml", "<UPLOADDATA/>");
  for (const std::string& file : {std::string("<UPLOADINFO><UPLOADDATA>"), std::string(""),
                                  std::string("<UPLOADINFO></uploadinfo>"), deep, laughs}) {
    EXPECT_THAT(Fails(file).c_str(), testing::StartsWith("Parsing XML Error: ")) << file.size();
  }
  // An entity outside the file is never read, so the header stays missing.
  EXPECT_EQ(Fails(external), "cannot find node \"/UPLOADINFO/UPLOADDATA\" in the xml file");
}

TEST_F(IssueFile, KeepsTheOldFileWhenTheNewOneCannotTakeItsPlace) {
  folder_.Write("issue.xml", "old");
  QxIssueDocument document;
  {
    const UniqueHandle held(
        CreateFileA(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    EXPECT_FALSE(QxWriteIssueFile(path_, document));
  }
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrWriteFile});
  EXPECT_EQ(folder_.Read("issue.xml"), "old");
  EXPECT_EQ(folder_.List(), std::vector<QxStr>{"issue.xml"});
  EXPECT_TRUE(QxWriteIssueFile(folder_.Path("new\\issue.xml"), document));
  EXPECT_TRUE(folder_.Has("new\\issue.xml"));
}

TEST_F(IssueFile, ReadsAnInstanceGivenAsItsInstanceElement) {
  QwXMLTree tree;
  ASSERT_TRUE(tree.LoadBuffer(
      "<INSTANCE CLASSNAME=\"C\"><PROPERTY NAME=\"a\"><VALUE>1</VALUE></PROPERTY></INSTANCE>"));
  QxCimInstance instance;
  instance.className = "kept";
  QxStr error;
  ASSERT_EQ(QxReadCimInstance(tree.GetRoot(), instance, error), kIssueReadOk);
  EXPECT_EQ(instance.instanceClassName, "C");
  EXPECT_EQ(instance.className, "kept");
  EXPECT_EQ(instance.FindProperty("A")->value, "1");

  // Only a file's instances may have lost all their properties.
  ASSERT_TRUE(tree.LoadBuffer("<instance CLASSNAME=\"C\"/>"));
  EXPECT_EQ(QxReadCimInstance(tree.GetRoot(), instance, error), kIssueReadFailed);
  EXPECT_EQ(error, "cannot find instance's property in the xml file");
}

TEST_F(IssueFile, ReadsPropertiesByTheirFirstName) {
  folder_.Write("issue.xml", R"(<UPLOADINFO><UPLOADDATA USERNAME="u"/><DataCollection><Snapshot>
<CIM><DECLARATION><DECLGROUP.WITHPATH><VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH>
<HOST> h </HOST><LOCALNAMESPACEPATH><NAMESPACE NAME="root"/></LOCALNAMESPACEPATH></NAMESPACEPATH>
<INSTANCENAME CLASSNAME="C"><KEYBINDING NAME="k"><KEYVALUE>i</KEYVALUE></KEYBINDING></INSTANCENAME>
</INSTANCEPATH><INSTANCE CLASSNAME="C">
<PROPERTY NAME="Name"><VALUE>1</VALUE></PROPERTY><PROPERTY NAME="NAME"><VALUE>2</VALUE></PROPERTY>
<PROPERTY><VALUE>3</VALUE></PROPERTY><PROPERTY NAME=" "><VALUE>4</VALUE></PROPERTY>
<PROPERTY NAME=" x "/></INSTANCE></VALUE.OBJECTWITHPATH></DECLGROUP.WITHPATH></DECLARATION></CIM>
</Snapshot></DataCollection></UPLOADINFO>)");
  QxIssueDocument document;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(path_, document, error), kIssueReadOk) << error.c_str();
  EXPECT_EQ(document.userName, "u");
  const QxCimInstance& instance = *document.GetInstances()[0];
  EXPECT_EQ(instance.host, "h");
  QxStr names;
  for (const auto& [name, property] : instance.properties)
    names += name + "=" + property->value + ";";
  EXPECT_EQ(names, "_Prop_0=3;_Prop_1=4;Name=1;x=;");
}

}  // namespace
