#include "collect/sources/script_host.h"

#include <olectl.h>

#include <memory>
#include <string>

#include "collect/template/temp_parser.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/variant.h"
#include "report/issue_file_reader.h"
#include "tests/support/fact_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"

namespace {

// A class id that no engine is registered under.
constexpr CLSID kNoEngine = {
    0x0BADC0DE, 0x1234, 0x4321, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

class ScriptHost : public testing::Test {
 protected:
  ScriptHost() { CoInitialize(nullptr); }
  ~ScriptHost() override { CoUninitialize(); }

  struct Run {
    QxStr output;
    QxStr error;
  };
  static Run RunScript(const CLSID& engine, const char* text) {
    Run run;
    EXPECT_TRUE(QxRunScript(engine, text, run.output, run.error));
    return run;
  }
};

TEST_F(ScriptHost, BothEnginesWriteThroughTheNamedItem) {
  const struct {
    const CLSID& engine;
    const char* text;
    const char* output;
  } scripts[] = {
      {kVbScriptEngine, "Caseloom.Write \"a\"\nx = \"b\" & 1\nCaseloom.Write x", "ab1"},
      {kJScriptEngine, "Caseloom.Write('a'); Caseloom.write('\\xe9 & <');", "a\xE9 & <"},
      {kVbScriptEngine, "", ""},
      // A failed creation reaches the script as nothing, and the script goes on.
      {kVbScriptEngine,
       "Set o = Caseloom.CreateObject(\"No.Such.Class\")\n"
       "If o Is Nothing Then Caseloom.Write \"none\"",
       "none"},
      {kJScriptEngine,
       "var d = Caseloom.CreateObject('Scripting.Dictionary'); d.Add('k', 'v');"
       "Caseloom.Write(d.Item('k'));",
       "v"},
  };
  for (const auto& script : scripts) {
    const Run run = RunScript(script.engine, script.text);
    EXPECT_EQ(run.output, script.output) << script.text;
    EXPECT_EQ(run.error, "") << script.text;
  }
}

TEST_F(ScriptHost, ErrorsComeBackAsTextWithWhatWasWrittenBefore) {
  const QxStr error_form = "*\nSrc: *\nLine:* Error:* Scode:*";
  const Run syntax = RunScript(kVbScriptEngine, "Caseloom.Write \"a\"\nIf Then\n");
  EXPECT_EQ(syntax.output, "");
  EXPECT_TRUE(syntax.error.Match(error_form)) << syntax.error.c_str();

  const Run late = RunScript(kJScriptEngine, "Caseloom.Write('before'); nothing.happens();");
  EXPECT_EQ(late.output, "before");
  EXPECT_TRUE(late.error.Match(error_form)) << late.error.c_str();

  // VBScript passes a literal number by value, which Write refuses.
  const Run refused = RunScript(kVbScriptEngine, "Caseloom.Write 5");
  EXPECT_FALSE(refused.error.IsEmpty());

  const Run no_engine = RunScript(kNoEngine, "Caseloom.Write \"a\"");
  EXPECT_EQ(no_engine.output, "");
  EXPECT_TRUE(no_engine.error.Match("*could not be started*")) << no_engine.error.c_str();
}

TEST_F(ScriptHost, ScriptableObjectAnswersByNameAlone) {
  const ComPtr<QxWshCaseloom> object = ComPtr<QxWshCaseloom>::Adopt(new QxWshCaseloom);
  const struct {
    const wchar_t* name;
    HRESULT result;
    DISPID id;
  } names[] = {{L"write", S_OK, kWshWrite},
               {L"CREATEOBJECT", S_OK, kWshCreateObject},
               {L"Echo", E_NOTIMPL, -1}};
  for (const auto& entry : names) {
    LPOLESTR name = const_cast<LPOLESTR>(entry.name);
    DISPID id = -1;
    EXPECT_EQ(object->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), entry.result);
    EXPECT_EQ(id, entry.id);
  }

  const auto invoke = [&](DISPID id, std::vector<Variant>& arguments, VARIANT* result) {
    DISPPARAMS parameters = {arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    return object->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &parameters, result, nullptr, nullptr);
  };
  std::vector<Variant> text;
  text.emplace_back(MakeBstr(L"a"));
  std::vector<Variant> number;
  number.emplace_back(5L);
  std::vector<Variant> none;
  Variant held(MakeBstr(L"b"));
  std::vector<Variant> reference(1);
  reference[0].vt = VT_BYREF | VT_VARIANT;
  reference[0].pvarVal = &held;
  EXPECT_EQ(invoke(kWshWrite, text, nullptr), S_OK);
  EXPECT_EQ(invoke(kWshWrite, reference, nullptr), S_OK);
  EXPECT_EQ(invoke(kWshWrite, number, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(kWshWrite, none, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(kWshCreateObject, number, nullptr), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(invoke(7, text, nullptr), DISP_E_MEMBERNOTFOUND);
  // Without a result pointer the new object is let go at once.
  std::vector<Variant> prog_id;
  prog_id.emplace_back(MakeBstr(L"Scripting.Dictionary"));
  EXPECT_EQ(invoke(kWshCreateObject, prog_id, nullptr), S_OK);
  Variant created;
  EXPECT_EQ(invoke(kWshCreateObject, prog_id, created.Put()), S_OK);
  EXPECT_EQ(created.vt, VT_DISPATCH);
  EXPECT_NE(created.pdispVal, nullptr);

  const std::string marker(kScriptOutputMarker);
  EXPECT_EQ(object->GetOutput(), marker + "a" + marker + "b");
  EXPECT_EQ(QxStripScriptOutputMarkers(object->GetOutput()), "ab");

  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(object->FindConnectionPoint(IID_IDispatch, point.Put()), CONNECT_E_NOCONNECTION);
  ComPtr<IEnumConnectionPoints> points;
  ASSERT_EQ(object->EnumConnectionPoints(points.Put()), S_OK);
  ULONG fetched = 1;
  EXPECT_EQ(points->Next(1, point.Put(), &fetched), S_FALSE);
  EXPECT_EQ(fetched, 0u);
}

TEST_F(ScriptHost, SiteHandsOutTheObjectWhichOutlivesIt) {
  auto site = ComPtr<QxScriptSite>::Adopt(new QxScriptSite);
  ComPtr<IUnknown> item;
  ComPtr<ITypeInfo> type_info;
  EXPECT_EQ(site->GetItemInfo(L"Other", SCRIPTINFO_IUNKNOWN, item.Put(), type_info.Put()),
            E_INVALIDARG);
  EXPECT_EQ(site->GetItemInfo(L"Caseloom", SCRIPTINFO_ITYPEINFO, item.Put(), type_info.Put()),
            S_OK);
  EXPECT_FALSE(item);
  EXPECT_FALSE(type_info);
  ASSERT_EQ(site->GetItemInfo(L"caseloom", SCRIPTINFO_IUNKNOWN, item.Put(), nullptr), S_OK);
  ASSERT_TRUE(item);

  // An engine that keeps the object after the site is gone still reaches a live one.
  site.Reset();
  const ComPtr<IWshCaseloom> object = item.As<IWshCaseloom>();
  ASSERT_TRUE(object);
  EXPECT_EQ(object->Write(MakeBstr(L"late").Get()), S_OK);
}

// Scripts of both languages add their instances to a report written by the template engine.
TEST_F(ScriptHost, ScriptNodesAddInstancesToTheReport) {
  const TestContext context;
  const TestFolder folder;
  const auto tree = MakeFactTree({});
  QxIssueSummary summary;
  summary.hostName = "host";
  const std::string instance =
      "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST><LOCALNAMESPACEPATH>"
      "<NAMESPACE NAME='root'/></LOCALNAMESPACEPATH></NAMESPACEPATH><INSTANCENAME "
      "CLASSNAME='Scripted'><KEYBINDING NAME='Name'><KEYVALUE>KEY</KEYVALUE></KEYBINDING>"
      "</INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME='Scripted'><PROPERTY NAME='P' "
      "TYPE='string'><VALUE>VALUE</VALUE></PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>";
  const auto with = [&](const char* key, const char* value) {
    std::string text = instance;
    text.replace(text.find("KEY<"), 3, key);
    text.replace(text.find("VALUE<"), 5, value);
    return text;
  };
  folder.Write("t.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><UPLOADINFO>"
               "<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[Caseloom.Write \"" +
                   with("vb", "caf\xC3\xA9 &amp; co") +
                   "\"]]></SCRIPT>"
                   "<SCRIPT LANG=\"JAVASCRIPT\"><![CDATA[Caseloom.Write(\"" +
                   with("js1", "one") + "\"); Caseloom.Write(\"" + with("js2", "two") +
                   "\");]]></SCRIPT></UPLOADINFO>");
  QxStr errors;
  ASSERT_TRUE(
      CKlTempParser::Run(folder.Path("t.xml"), *tree, summary, folder.Path("issue.xml"), errors))
      << errors.c_str();
  EXPECT_EQ(errors, "");
  QxIssueDocument issue;
  QxStr error;
  ASSERT_EQ(QxReadIssueFile(folder.Path("issue.xml"), issue, error), kIssueReadOk);
  ASSERT_EQ(issue.GetInstanceCount(), 3);
  const auto value = [&](int index) {
    return issue.GetInstances()[index]->FindProperty("P")->value;
  };
  EXPECT_EQ(issue.GetInstances()[0]->keyValue, "vb");
  EXPECT_EQ(value(0), "caf\xE9 & co");
  EXPECT_EQ(value(1), "one");
  EXPECT_EQ(value(2), "two");
  EXPECT_EQ(ReadFileBytes(folder.Path("issue.xml")).find(kScriptOutputMarker), std::string::npos);
}

}  // namespace
