#include "collect/template/temp_parser.h"

#include <optional>
#include <set>
#include <string>

#include "collect/sources/wsh_caseloom.h"
#include "collect/template/registry_reading.h"
#include "cross/util/diagnostics/error_codes.h"
#include "report/issue_file_reader.h"
#include "tests/support/fact_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"

namespace {

constexpr char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// A literal instance of class Lit whose one property "P" has the given VALUE element.
std::string LiteralInstance(const std::string& value, const std::string& more = "") {
  return "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
         "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
         "<INSTANCENAME CLASSNAME=\"Lit\"><KEYBINDING NAME=\"Name\"><KEYVALUE>k</KEYVALUE>"
         "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Lit\">"
         "<PROPERTY NAME=\"P\" TYPE=\"string\">" +
         value + "</PROPERTY>" + more + "</INSTANCE></VALUE.OBJECTWITHPATH>";
}

QxStr NodeLine(int number, const QxStr& path, const char* error) {
  return QxStr::Format(
      "No.%d node under root 'UPLOADINFO' in template file '%s' is not in good format. (%s)\n",
      number, path.c_str(), error);
}

class TemplateEngine : public testing::Test {
 protected:
  TemplateEngine()
      : tree_(MakeFactTree({
            {"OS", kSysInfoOs, {{"OSProductName", "Windows Test Edition"}}},
            {"EnvironmentVariable", kSysInfoEnvironment, {{"ComSpec", "C:\\cmd.exe"}}},
        })) {
    summary_.hostName = "R&D <lab>";
    summary_.userName = "bob";
    summary_.osName = "Windows XP 5.1";
    summary_.guid = "{issue}";
    summary_.description = "It broke";
    summary_.severity = kSeverityNormal;
    summary_.dateTime = "20260102030405.000000+000";
    summary_.time = "02/01/2026 03:04:05";
    summary_.pageFileLocation = "C:\\pagefile.sys";
    summary_.pageFileAvailable = "512";
  }

  QxStr TemplatePath() const { return folder_.Path("t.xml"); }
  QxStr IssuePath() const { return folder_.Path("issue.xml"); }

  bool Run(const std::string& body, const std::string& root = "<UPLOADINFO>") {
    folder_.Write("t.xml",
                  kHead + root + body + "</" + root.substr(1, root.find_first_of(" >") - 1) + ">");
    return CKlTempParser::Run(TemplatePath(), *tree_, summary_, IssuePath(), errors_);
  }

  // The issue file as the reader sees it; none when there is none.
  std::unique_ptr<QxIssueDocument> Issue() const {
    if (!folder_.Has("issue.xml")) return nullptr;
    auto document = std::make_unique<QxIssueDocument>();
    QxStr error;
    EXPECT_EQ(QxReadIssueFile(IssuePath(), *document, error), kIssueReadOk) << error.c_str();
    return document;
  }

  static QxStr Value(const QxCimInstance& instance, const char* name) {
    const QxCimProperty* const property = instance.FindProperty(name);
    return property ? property->value : QxStr("(none)");
  }

  TestContext context_;
  TestFolder folder_;
  std::unique_ptr<QxSysInfoCollection> tree_;
  QxIssueSummary summary_;
  QxStr errors_;
};

TEST_F(TemplateEngine, ClassMakesOneInstanceOfNamedValues) {
  ASSERT_TRUE(
      Run("<SCRIPT><CLASS NAMESPACE=\"root/cimv2\" CLASSNAME=\"Kl_Info\" KEYBINDINGVALUE=\"\">"
          "SELECT HostName,UserName"
          "<PROPERTY PROPNAME=\"OS\">OSName</PROPERTY>"
          "<PROPERTY PROPNAME=\"os2\">osname</PROPERTY>"
          "<PROPERTY PROPNAME=\"Product\">OSProductName</PROPERTY>"
          "<PROPERTY PROPNAME=\"Shell\">comspec</PROPERTY>"
          "<PROPERTY PROPNAME=\"Plain\">just text</PROPERTY>"
          "<PROPERTY PROPNAME=\"Empty\"></PROPERTY>"
          "<PROPERTY PROPNAME=\"Apps\">AppEnum</PROPERTY>"
          "<PROPERTY PROPNAME=\"HOSTNAME\">dropped</PROPERTY>"
          "<property PROPNAME=\"Lower\">not a property element</property>"
          "</CLASS></SCRIPT>"))
      << errors_.c_str();
  EXPECT_EQ(errors_, "");
  const auto issue = Issue();
  ASSERT_TRUE(issue);
  EXPECT_EQ(issue->userName, "{issue}");
  EXPECT_EQ(issue->problemDescription, "It broke");
  EXPECT_EQ(issue->productId, "Zkc User");
  EXPECT_EQ(issue->productName, "velquay");
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& instance = *issue->GetInstances()[0];
  EXPECT_EQ(instance.host, "R&D <lab>");
  EXPECT_EQ(instance.namespaces, std::vector<QxStr>{"root/cimv2"});
  EXPECT_EQ(instance.className, "Kl_Info");
  EXPECT_EQ(instance.keyName, "Name");
  EXPECT_EQ(instance.keyValue, "Kl_Info");

  const struct {
    const char* name;
    const char* value;
  } expected[] = {
      {"Name", "Kl_Info"},      {"HostName", "R&D <lab>"}, {"UserName", "bob"},
      {"OS", "Windows XP 5.1"}, {"os2", "Windows XP 5.1"}, {"Product", "Windows Test Edition"},
      {"Shell", "C:\\cmd.exe"}, {"Plain", "just text"},    {"Empty", ""},
  };
  for (const auto& e : expected) EXPECT_EQ(Value(instance, e.name), e.value) << e.name;
  EXPECT_EQ(instance.properties.size(), std::size(expected));
}

TEST_F(TemplateEngine, SelectAddsTheSummaryFieldsItsTextNames) {
  const struct {
    const char* text;
    std::set<std::string> properties;
  } cases[] = {
      {"SELECT HostName,UserName", {"HostName", "UserName"}},
      {"SELECT ProcessorType", {"Processor", "ProcessorType"}},
      {"SELECT DateTime", {"DateTime", "Time"}},
      {"SELECT WindowsDirectory", {}},
      {"SELECT windowsDirectory", {"WindowsDirectory"}},
      {"select HostName", {"HostName"}},
      {"HostName", {}},
  };
  for (const auto& c : cases) {
    CKlTempParser parser(*tree_, summary_);
    QxCimInstance& instance = parser.NewInstance("h", "root", "C", "Name", "C");
    parser.DoSelect(instance, c.text);
    std::set<std::string> names;
    for (const auto& entry : instance.properties) names.insert(std::string(entry.first.View()));
    EXPECT_EQ(names, c.properties) << c.text;
  }

  CKlTempParser parser(*tree_, summary_);
  QxCimInstance& all = parser.NewInstance("h", "root", "C", "Name", "C");
  parser.DoSelect(all, "SELECT *");
  EXPECT_EQ(all.properties.size(), 41u);
  EXPECT_EQ(all.FindProperty("SwapFile")->value, "C:\\pagefile.sys 512 MB Free");
  EXPECT_EQ(all.FindProperty("TotalPhysicalMemory")->type, "uint64");
  EXPECT_EQ(all.FindProperty("ClockSpeed")->type, "uint32");
  EXPECT_EQ(all.FindProperty("DateTime")->type, "datetime");
  EXPECT_EQ(all.FindProperty("DateTime")->value, "20260102030405.000000+000");
  EXPECT_EQ(all.FindProperty("Description")->value, "It broke");
}

TEST_F(TemplateEngine, ExpressionsNameCommandsFieldsOrFacts) {
  CKlTempParser parser(*tree_, summary_);
  const struct {
    const char* text;
    bool evaluated;
    const char* value;
  } cases[] = {
      {"", true, ""},
      {"GUID", true, "{issue}"},
      {"swapfile", true, "C:\\pagefile.sys 512 MB Free"},
      // Not published by name, and no set has it.
      {"DefaultBrowser", true, "DefaultBrowser"},
      {"OSProductName", true, "Windows Test Edition"},
      {"AppEnum", false, ""},
      {"SELECT *", false, ""},
  };
  for (const auto& c : cases) {
    QxTemplateValue value;
    QxStr property;
    EXPECT_EQ(parser.EvalExpression(c.text, value, property), c.evaluated) << c.text;
    EXPECT_EQ(value.text, c.value) << c.text;
    EXPECT_EQ(value.type, "string") << c.text;
  }
  summary_.pageFileLocation.Empty();
  QxStr value;
  EXPECT_TRUE(parser.GetSummaryValue("SwapFile", value));
  EXPECT_EQ(value, "SwapFile");
}

TEST_F(TemplateEngine, LiteralInstancesKeepTheirTextsAsData) {
  // "é" in the UTF-8 template, and markup characters in texts, attributes and an expression.
  ASSERT_TRUE(Run(LiteralInstance(
      "<VALUE Note=\"x &amp; &lt;y&gt;\">a &amp; b &lt; c \xC3\xA9</VALUE>",
      "<PROPERTY NAME=\"Host\" TYPE=\"string\"><VALUE><SCRIPT>HostName</SCRIPT></VALUE>"
      "</PROPERTY>")))
      << errors_.c_str();
  const auto issue = Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& instance = *issue->GetInstances()[0];
  EXPECT_EQ(instance.className, "Lit");
  EXPECT_EQ(Value(instance, "P"), "a & b < c \xE9");
  EXPECT_EQ(instance.FindProperty("P")->valueAttributes.at("Note"), "x & <y>");
  EXPECT_EQ(Value(instance, "Host"), "R&D <lab>");
  EXPECT_EQ(instance.properties.size(), 2u);
}

TEST_F(TemplateEngine, AFailingNodeCostsOnlyItsOwnLine) {
  ASSERT_TRUE(
      Run("<SCRIPT><CLASS CLASSNAME=\"First\"/></SCRIPT>"
          "<VALUE.OBJECTWITHPATH><INSTANCEPATH/></VALUE.OBJECTWITHPATH>"
          "<Other/>"
          "<SCRIPT LANG=\"PERL\"><CLASS CLASSNAME=\"Perl\"/></SCRIPT>"
          "<SCRIPT lang=\"VBSCRIPT\"><CLASS CLASSNAME=\"Spelt\"/></SCRIPT>"
          "<SCRIPT LANG=\"vbscript\">WScript.Echo 1</SCRIPT>"));
  // A script that fails says why in its line.
  EXPECT_TRUE(
      errors_.Match(NodeLine(2, TemplatePath(), "") +
                    NodeLine(3, TemplatePath(), "'Other' is neither a script nor an instance") +
                    "No.6 node *(?*)\n"))
      << errors_.c_str();
  const auto issue = Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 3);
  EXPECT_EQ(issue->GetInstances()[0]->className, "First");
  EXPECT_EQ(issue->GetInstances()[1]->className, "Perl");
  EXPECT_EQ(issue->GetInstances()[2]->className, "Spelt");
}

TEST_F(TemplateEngine, WithoutASucceedingNodeThereIsNoIssueFile) {
  EXPECT_FALSE(
      CKlTempParser::Run(folder_.Path("missing.xml"), *tree_, summary_, IssuePath(), errors_));
  EXPECT_NE(errors_, "");
  folder_.Write("bad.xml", "<UPLOADINFO><SCRIPT></UPLOADINFO>");
  EXPECT_FALSE(CKlTempParser::Run(folder_.Path("bad.xml"), *tree_, summary_, IssuePath(), errors_));
  EXPECT_NE(errors_, "");
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(errors_, "");
  EXPECT_FALSE(Run("<Other/>"));
  EXPECT_FALSE(folder_.Has("issue.xml"));
  EXPECT_FALSE(folder_.Has("issue_files.cab"));
  TakeErrorCodes();
}

TEST_F(TemplateEngine, OnlyAnUploadInfoRootWithDoEncodeTrueEncodesTheIssueFile) {
  const struct {
    const char* root;
    bool encoded;
  } cases[] = {
      {"<UPLOADINFO DoEncode=\"true\">", true}, {"<uploadinfo DoEncode=\"TRUE\">", true},
      {"<UPLOADINFO DoEncode=\"yes\">", false}, {"<UPLOADINFO doencode=\"TRUE\">", false},
      {"<DATA DoEncode=\"TRUE\">", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Run("<SCRIPT><CLASS CLASSNAME=\"C\"/></SCRIPT>", c.root)) << c.root;
    const std::string file = folder_.Read("issue.xml");
    EXPECT_EQ(file.find("zkcEncode") != std::string::npos, c.encoded) << c.root;
  }
}

TEST_F(TemplateEngine, AReportThatCannotBeWrittenFailsTheRun) {
  folder_.Write("issue.xml\\occupied", "");
  EXPECT_FALSE(Run("<SCRIPT><CLASS CLASSNAME=\"C\"/></SCRIPT>"));
  EXPECT_THAT(TakeErrorCodes(), testing::Contains(kErrWriteFile));
}

TEST_F(TemplateEngine, MarkedFilesArePackedBesideTheIssueFile) {
  folder_.Write("t.xml", std::string(kHead) +
                             "<UPLOADINFO><SCRIPT><CLASS CLASSNAME=\"C\"/>"
                             "</SCRIPT></UPLOADINFO>");
  const QxStr first = folder_.Write("data\\one.txt", "one");
  const QxStr second = folder_.Write("data\\two.log", "two");
  {
    CKlTempParser parser(*tree_, summary_);
    ASSERT_TRUE(parser.Parse(TemplatePath(), errors_));
    parser.MarkForUpload(first);
    parser.MarkForUpload(second);
    ASSERT_TRUE(parser.WriteReport(IssuePath()));
  }
  ASSERT_TRUE(folder_.Has("issue_files.cab"));
  EXPECT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d out issue_files.cab"), 0);
  EXPECT_EQ(folder_.Read("out\\one.txt"), "one");
  EXPECT_EQ(folder_.Read("out\\two.log"), "two");

  // A packing that fails leaves the report, and the run failed.
  CKlTempParser parser(*tree_, summary_);
  ASSERT_TRUE(parser.Parse(TemplatePath(), errors_));
  parser.MarkForUpload(folder_.Path("data\\gone.txt"));
  EXPECT_FALSE(parser.WriteReport(folder_.Path("second.xml")));
  EXPECT_TRUE(folder_.Has("second.xml"));
  EXPECT_FALSE(folder_.Has("second_files.cab"));
  TakeErrorCodes();
}

TEST_F(TemplateEngine, ScriptOutputIsMarkupForTheReport) {
  const std::string output_b = LiteralInstance("<VALUE>b</VALUE>");
  const struct {
    const char* text;
    std::string output;
    const char* error;
  } scripts[] = {
      {"two", LiteralInstance("<VALUE>a &amp; b</VALUE>") + output_b, ""},
      {"none", "", ""},
      {"broken", "<VALUE.OBJECTWITHPATH>", ""},
      {"complains", output_b, "Type mismatch"},
      {"property", "<PROPERTY NAME=\"Q\" TYPE=\"string\"><VALUE>\xE9 &lt;</VALUE></PROPERTY>", ""},
  };
  std::vector<std::pair<bool, QxStr>> calls;
  const auto runner = [&](const CLSID& engine, const QxStr& text, QxStr& output, QxStr& error) {
    calls.emplace_back(IsEqualCLSID(engine, kVbScriptEngine), text);
    for (const auto& s : scripts) {
      if (text == s.text) {
        output = QxStr(s.output);
        error = s.error;
      }
    }
    return true;
  };
  folder_.Write(
      "t.xml",
      std::string(kHead) +
          "<UPLOADINFO><SCRIPT LANG=\"VBSCRIPT\">two</SCRIPT><SCRIPT LANG=\"JAVASCRIPT\">none"
          "</SCRIPT><SCRIPT LANG=\"VBSCRIPT\">broken</SCRIPT><SCRIPT LANG=\"VBSCRIPT\">complains"
          "</SCRIPT>" +
          LiteralInstance("<VALUE>p</VALUE>", "<SCRIPT LANG=\"VBSCRIPT\">property</SCRIPT>") +
          "</UPLOADINFO>");
  CKlTempParser parser(*tree_, summary_);
  parser.SetScriptRunner(runner);
  ASSERT_TRUE(parser.Parse(TemplatePath(), errors_));
  EXPECT_EQ(errors_,
            NodeLine(3, TemplatePath(), "") + NodeLine(4, TemplatePath(), "Type mismatch"));
  const std::vector<std::pair<bool, QxStr>> expected_calls = {
      {true, "two"}, {false, "none"}, {true, "broken"}, {true, "complains"}, {true, "property"}};
  EXPECT_EQ(calls, expected_calls);

  const auto& instances = parser.GetDocument().GetInstances();
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(Value(*instances[0], "P"), "a & b");
  EXPECT_EQ(Value(*instances[1], "P"), "b");
  EXPECT_EQ(Value(*instances[2], "P"), "p");
  EXPECT_EQ(Value(*instances[2], "Q"), "\xE9 <");
}

TEST_F(TemplateEngine, ANestedScriptKeepsItsChildrenAndRunsTheScriptsAmongThem) {
  folder_.Write("t.xml", kHead + std::string("<UPLOADINFO>") +
                             LiteralInstance("<VALUE>p</VALUE>",
                                             "<SCRIPT LANG=\"VBSCRIPT\">writes"
                                             "<PROPERTY NAME=\"Kept\" TYPE=\"string\">"
                                             "<VALUE><SCRIPT>UserName</SCRIPT></VALUE></PROPERTY>"
                                             "</SCRIPT>") +
                             "</UPLOADINFO>");
  CKlTempParser parser(*tree_, summary_);
  parser.SetScriptRunner([](const CLSID&, const QxStr& text, QxStr& output, QxStr&) {
    if (text == "writes")
      output = "<PROPERTY NAME=\"Written\" TYPE=\"string\"><VALUE>w</VALUE></PROPERTY>";
    return true;
  });
  ASSERT_TRUE(parser.Parse(TemplatePath(), errors_)) << errors_.c_str();
  const auto& instances = parser.GetDocument().GetInstances();
  ASSERT_EQ(instances.size(), 1u);
  EXPECT_EQ(Value(*instances[0], "P"), "p");
  EXPECT_EQ(Value(*instances[0], "Kept"), "bob");
  EXPECT_EQ(Value(*instances[0], "Written"), "w");
}

// What the engine writes, the reader opens again.
TEST_F(TemplateEngine, AnInstanceGivenAloneIsReportedUnderItsClassOnThisMachine) {
  // The script runs in the real engine.
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  const bool ran =
      Run("<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[Caseloom.Write \"<INSTANCE CLASSNAME='Kl_Bare'>"
          "<PROPERTY NAME='Said' TYPE='string'><VALUE>hi</VALUE></PROPERTY></INSTANCE>\"]]>"
          "</SCRIPT>");
  CoUninitialize();
  ASSERT_TRUE(ran) << errors_.c_str();
  const auto issue = Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& bare = *issue->GetInstances()[0];
  EXPECT_EQ(QxListInstances(*issue, ""), "Kl_Bare");
  EXPECT_EQ(bare.host, "R&D <lab>");
  EXPECT_EQ(bare.namespaces, std::vector<QxStr>{"root"});
  EXPECT_EQ(Value(bare, "Said"), "hi");
}

// Script output comes from the script host without its markers, so a text that begins with one
// anywhere else is data, and "\xE9" in it stays a character of the report.
TEST_F(TemplateEngine, ATextThatBeginsWithTheScriptOutputMarkerIsData) {
  const std::string marked = std::string(kScriptOutputMarker) + "\xC3\xA9";
  ASSERT_TRUE(Run("<SCRIPT><CLASS CLASSNAME=\"C\"><PROPERTY PROPNAME=\"P\">" + marked +
                  "</PROPERTY></CLASS></SCRIPT>" +
                  LiteralInstance("<VALUE>" + marked + "</VALUE>")))
      << errors_.c_str();
  const auto issue = Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 2);
  for (const auto& instance : issue->GetInstances()) {
    EXPECT_EQ(Value(*instance, "P"), std::string(kScriptOutputMarker) + "\xE9");
  }
}

TEST_F(TemplateEngine, AFailingNestedScriptLeavesItsErrorOnItsValue) {
  const TestRegistry registry;
  folder_.Write("t.xml",
                std::string(kHead) + "<UPLOADINFO>" +
                    LiteralInstance("<VALUE><SCRIPT>RegQueryValue|HKEY_LOCAL_MACHINE|"
                                    "SOFTWARE\\Missing|V</SCRIPT></VALUE>") +
                    LiteralInstance("<VALUE><SCRIPT LANG=\"VBSCRIPT\">x</SCRIPT></VALUE>") +
                    "</UPLOADINFO>");
  CKlTempParser parser(*tree_, summary_);
  parser.SetScriptRunner([](const CLSID&, const QxStr&, QxStr&, QxStr& error) {
    error = "Type mismatch";
    return true;
  });
  ASSERT_TRUE(parser.Parse(TemplatePath(), errors_));
  ASSERT_TRUE(parser.WriteReport(IssuePath()));

  // As the report keeps them.
  const std::unique_ptr<QxIssueDocument> issue = Issue();
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 2);
  const QxCimProperty& missing = *issue->GetInstances()[0]->FindProperty("P");
  EXPECT_EQ(missing.value, "");
  EXPECT_EQ(missing.valueAttributes.at("ErrorNo"), "2");
  EXPECT_EQ(missing.valueAttributes.at("ErrorMessage"), QxFormatSystemError(ERROR_FILE_NOT_FOUND));
  const QxCimProperty& failed = *issue->GetInstances()[1]->FindProperty("P");
  EXPECT_EQ(failed.valueAttributes.at("ErrorMessage"), "Type mismatch");
  // A script's error has no number, and each node starts from none.
  EXPECT_EQ(failed.valueAttributes.at("ErrorNo"), "0");
}

// A template comes from the server, so how deep it nests is not ours to choose; nor is how deep a
// script's output nests.
TEST_F(TemplateEngine, ALiteralInstanceNestedDeepIsCopiedWhole) {
  constexpr int kLevels = 100'000;
  const auto nested = [&](const std::string& open, const std::string& inside,
                          const std::string& close) {
    std::string text;
    for (int level = 0; level < kLevels; ++level) text += open;
    text += inside;
    for (int level = 0; level < kLevels; ++level) text += close;
    return text;
  };
  const std::string deep_output = nested("<a>", "", "</a>");
  const struct {
    const char* name;
    std::string value;
    const char* expected;
  } cases[] = {
      {"elements", "<VALUE>v" + nested("<a>", "", "</a>") + "</VALUE>", "v"},
      {"scripts", "<VALUE>" + nested("<SCRIPT>", "UserName", "</SCRIPT>") + "</VALUE>", "bob"},
      {"script output", "<VALUE>x<SCRIPT LANG=\"VBSCRIPT\">deep</SCRIPT></VALUE>", "x"},
  };
  for (const auto& c : cases) {
    folder_.Write("t.xml", kHead + std::string("<UPLOADINFO>") + LiteralInstance(c.value) +
                               "<SCRIPT LANG=\"VBSCRIPT\">instance</SCRIPT></UPLOADINFO>");
    CKlTempParser parser(*tree_, summary_);
    parser.SetScriptRunner([&](const CLSID&, const QxStr& text, QxStr& output, QxStr&) {
      // At the top, an instance whose one value holds the deep markup.
      output = text == "deep" ? QxStr(deep_output)
                              : QxStr(LiteralInstance("<VALUE>y" + deep_output + "</VALUE>"));
      return true;
    });
    ASSERT_TRUE(parser.Parse(TemplatePath(), errors_)) << c.name << errors_.c_str();
    const auto& instances = parser.GetDocument().GetInstances();
    ASSERT_EQ(instances.size(), 2u) << c.name;
    EXPECT_EQ(Value(*instances[0], "P"), c.expected) << c.name;
    EXPECT_EQ(Value(*instances[1], "P"), "y") << c.name;
  }
}

TEST(TemplateCabinet, IsNamedAfterTheIssueFile) {
  const struct {
    const char* issue;
    const char* cabinet;
  } cases[] = {
      {"D:\\issues\\4f2a.xml", "D:\\issues\\4f2a_files.cab"},
      {"D:\\a.b\\issue", "D:\\a.b\\issue_files.cab"},
      {"C:/x/y.z.xml", "C:/x/y.z_files.cab"},
      {"issue.xml", "issue_files.cab"},
  };
  for (const auto& c : cases) EXPECT_EQ(QxMarkedFilesCabinet(c.issue), c.cabinet) << c.issue;
}

TEST(TemplateScripts, LanguageComesFromTheLangAttribute) {
  QwXMLTree tree;
  ASSERT_TRUE(
      tree.LoadBuffer("<R><SCRIPT LANG=\"VBSCRIPT\"/><SCRIPT LANG=\"javascript\"/>"
                      "<SCRIPT LANG=\"WQL\"/><SCRIPT LANG=\"PERL\"/><SCRIPT/>"
                      "<SCRIPT lang=\"WQL\"/></R>"));
  const QxScriptLanguage expected[] = {kScriptVbScript, kScriptJScript,  kScriptWql,
                                       kScriptCommands, kScriptCommands, kScriptCommands};
  QwXMLNode script = tree.GetRoot().GetFirstChild();
  for (const QxScriptLanguage language : expected) {
    EXPECT_EQ(CKlTempParser::GetScriptLanguage(script), language);
    script = tree.GetRoot().GetNextChild(script);
  }
}

}  // namespace
