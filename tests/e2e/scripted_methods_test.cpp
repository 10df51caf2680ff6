// Every scripted method of the registered DLL's control, called by scripts as a page calls it,
// grouped by what the methods work on; and a table that shows which script reaches each method.
#include <algorithm>
#include <cctype>
#include <iterator>
#include <sstream>

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/startup/bootstrap.h"
#include "report/issue_file_writer.h"
#include "resources/qxmirel.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

// The last part of the registry key that registry.vbs works on, passed to it as its argument.
// RegistryMethods deletes the key afterwards.
constexpr char kFixtureKey[] = "MethodsFixture";
// The provider that DisplayMethods sets up in the registry and on disk, and removes again.
// display.js gets it as its first argument.
constexpr char kFixtureProvider[] = "qxmethods";

// The script, or the test of the host's own, that calls each method and checks its answer.
struct Reach {
  const char* method;
  // A path below tests\e2e, because the table's test opens the file there and searches it for the
  // call.
  const char* by;
};
// The table is compared with the type library in both directions, so a new method of the interface
// needs an entry here and a call in the source that the entry names. A name entered twice is
// reported as unknown, since set_difference matches each entry with just one of the library's.
constexpr Reach kReached[] = {
    // The web control's part.
    {"ModuleVersion", "scripts\\web_control.vbs"},
    {"GetModulePath", "scripts\\display.js"},
    {"EnableErrorExceptions", "scripts\\web_control.vbs"},
    {"ErrorExceptionsEnabled", "scripts\\web_control.vbs"},
    {"GetLastError", "scripts\\submit_file.vbs"},
    {"GetLastErrorMsg", "scripts\\submit_file.vbs"},
    {"EnableCmdTarget", "agent_test.cpp"},
    {"SetIdentity", "scripts\\display.js"},
    {"EnableExtension", "scripts\\web_control.vbs"},
    // Session and issue files.
    {"NewIssue", "scripts\\new_issue.vbs"},
    {"NewIssueEx", "scripts\\issue_files.vbs"},
    {"GetIssueFile", "scripts\\issue_files.vbs"},
    {"GetHistoryFile", "scripts\\web_control.vbs"},
    {"GetCurrentIssue", "scripts\\issue_files.vbs"},
    {"SetCurrentIssue", "scripts\\issue_files.vbs"},
    {"GetDataDirectory", "scripts\\issue_files.vbs"},
    {"SetDataDirectory", "scripts\\issue_files.vbs"},
    {"SetDataSpecFile", "scripts\\issue_files.vbs"},
    {"DeleteXMLIssueId", "scripts\\issue_files.vbs"},
    // Sections, instances and properties.
    {"StartXMLIO", "scripts\\report_parts.vbs"},
    {"EndXMLIO", "scripts\\report_parts.vbs"},
    {"GetXMLSections", "scripts\\report_parts.vbs"},
    {"GetXMLKeys", "scripts\\report_parts.vbs"},
    {"GetXMLValue", "scripts\\edit_report.vbs"},
    {"UpdateXMLFile", "scripts\\edit_report.vbs"},
    {"DeleteXMLSection", "scripts\\edit_report.vbs"},
    {"DeleteXMLInstance", "scripts\\report_parts.vbs"},
    {"DeleteXMLKey", "scripts\\report_parts.vbs"},
    {"GetUploadDataAttribute", "scripts\\report_parts.vbs"},
    {"SetUploadDataAttribute", "scripts\\edit_report.vbs"},
    {"GetXMLSectionAttrValue", "scripts\\report_parts.vbs"},
    {"ExpandMacros", "scripts\\report_parts.vbs"},
    // Display.
    {"GetXMLDisplaySections", "scripts\\display.js"},
    {"GetXMLDisplaySectionName", "scripts\\display.js"},
    {"GetXMLDisplayKeys", "scripts\\display.js"},
    {"GetXMLDisplayKeyName", "scripts\\display.js"},
    {"GetXMLCompatibleClasses", "scripts\\display.js"},
    {"GetXMLRequiredSectionFlag", "scripts\\display.js"},
    {"GetXMLSectionVisibility", "scripts\\display.js"},
    {"GetXMLKeyVisibility", "scripts\\display.js"},
    {"GetXMLRequiredSections", "scripts\\display.js"},
    // The registry and the agent's information.
    {"GetUserName", "scripts\\registry.vbs"},
    {"GetZKCAgentInfo", "scripts\\registry.vbs"},
    {"GetRegValue", "scripts\\registry.vbs"},
    {"SetRegValue", "scripts\\registry.vbs"},
    {"GetRegValueEx", "scripts\\registry.vbs"},
    {"SetRegValueEx", "scripts\\registry.vbs"},
    {"RegistryDelete", "scripts\\registry.vbs"},
    // Submitting.
    {"SubmitIssue", "scripts\\submit.vbs"},
    {"SubmitIssueEx", "scripts\\submit_file.vbs"},
    {"GetCurrentServer", "scripts\\display.js"},
    {"SetCurrentServer", "scripts\\submit.vbs"},
};

// The methods of the control's dual interface and of those it derives from, as its type
// library names them.
std::vector<std::string> TypeLibraryMethods() {
  // Starts at the control's interface and follows the first base of each type upwards, adding the
  // names of the functions that each declares itself, until it comes to IDispatch. A lookup that
  // fails on the way leaves the list short, which the count in the table's test shows.
  std::vector<std::string> names;
  ComPtr<ITypeLib> library;
  // REGKIND_NONE reads the library out of the DLL without registering it, so the table's test
  // needs no RegisteredDll.
  EXPECT_EQ(
      LoadTypeLibEx(QxAnsiToBSTR(BuildPath("qxmirel.dll")).Get(), REGKIND_NONE, library.Put()),
      S_OK);
  ComPtr<ITypeInfo> type;
  if (library) library->GetTypeInfoOfGuid(__uuidof(IZkcCaseloomCtl), type.Put());
  // A dual interface is found as its dispatch side; the interface side holds the methods.
  if (HREFTYPE interface_side = 0;
      type && SUCCEEDED(type->GetRefTypeOfImplType(-1, &interface_side))) {
    // Index -1 asked for the other side of the dual interface, while index 0 in the loop below
    // asks for the first base.
    ComPtr<ITypeInfo> methods;
    type->GetRefTypeInfo(interface_side, methods.Put());
    type = methods;
  }
  while (type) {
    TYPEATTR* attributes = nullptr;
    if (FAILED(type->GetTypeAttr(&attributes))) break;
    const bool is_dispatch = IsEqualGUID(attributes->guid, IID_IDispatch);
    // With both counts at zero, the functions of IDispatch itself, such as Invoke, stay out of the
    // list and no base is looked up, which ends the loop. The counts are copied here because the
    // attributes can't be read after ReleaseTypeAttr.
    const WORD functions = is_dispatch ? 0 : attributes->cFuncs;
    const WORD bases = is_dispatch ? 0 : attributes->cImplTypes;
    type->ReleaseTypeAttr(attributes);
    for (UINT index = 0; index < functions; ++index) {
      FUNCDESC* function = nullptr;
      if (FAILED(type->GetFuncDesc(index, &function))) continue;
      Bstr name;
      // The member's id is read from the description, so the description is released only after
      // this call.
      type->GetDocumentation(function->memid, name.Put(), nullptr, nullptr, nullptr);
      type->ReleaseFuncDesc(function);
      names.emplace_back(QxBSTRToAnsi(name.Get()).c_str());
    }
    // Stays empty when the type has no base or the lookup fails. Assigning it to `type` then ends
    // the loop.
    ComPtr<ITypeInfo> base;
    HREFTYPE reference = 0;
    if (bases > 0 && SUCCEEDED(type->GetRefTypeOfImplType(0, &reference)))
      type->GetRefTypeInfo(reference, base.Put());
    type = base;
  }
  return names;
}

// Whether the source calls the method on an object, as "control.Name" or "control_->Name".
bool CallsMethod(const std::string& source, const std::string& method) {
  // Looks at each place where the name follows a dot or an arrow, and goes on searching when the
  // name there is only the start of a longer one. For GetRegValue, the text
  // "control.GetRegValueEx(" is found but passed over, because "E" comes next, while
  // "control.GetRegValue(" counts.
  for (const std::string& call : {"." + method, "->" + method}) {
    for (std::size_t at = source.find(call); at != std::string::npos;
         at = source.find(call, at + 1)) {
      const std::size_t end = at + call.size();
      // A name that ends the source is complete, and testing that first keeps the index in range.
      // The cast is needed because isalnum is undefined for a negative char, which a byte above
      // 127 can be.
      if (end == source.size() ||
          !(std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_')) {
        return true;
      }
    }
  }
  return false;
}

// Fails when a method is added to the interface but not to kReached, when an entry outlives its
// method, and when the source that an entry names no longer calls it.
TEST(ScriptedMethodTable, NamesEveryMethodOfTheTypeLibraryAndAScriptThatCallsIt) {
  std::vector<std::string> listed;
  for (const Reach& reach : kReached) {
    listed.emplace_back(reach.method);
    const std::string source = ReadFileBytes(SourcePath(QxStr("tests\\e2e\\") + reach.by));
    EXPECT_TRUE(CallsMethod(source, reach.method)) << reach.by << " doesn't call " << reach.method;
  }
  std::vector<std::string> methods = TypeLibraryMethods();
  // A method dropped from both the library and the table would pass the two comparisons below, but
  // not this count.
  EXPECT_EQ(methods.size(), 52u);
  // set_difference works only on sorted ranges, and the table is grouped by subject rather than
  // sorted.
  std::sort(methods.begin(), methods.end());
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> unlisted, unknown;
  std::set_difference(methods.begin(), methods.end(), listed.begin(), listed.end(),
                      std::back_inserter(unlisted));
  std::set_difference(listed.begin(), listed.end(), methods.begin(), methods.end(),
                      std::back_inserter(unknown));
  EXPECT_THAT(unlisted, testing::IsEmpty()) << "methods that no script is known to reach";
  EXPECT_THAT(unknown, testing::IsEmpty()) << "names that the type library lacks";
}

// The script's lines, without their line ends.
std::vector<std::string> Lines(const std::string& output) {
  // getline cuts at "\n", so a line written with "\r\n" still has its "\r", which is taken off
  // here. Empty lines in between are kept, but the last line end adds no empty line:
  // "a\r\n\r\nok\r\n" gives "a", "" and "ok".
  std::vector<std::string> lines;
  std::istringstream text(output);
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The quotes keep a path with spaces together as one argument. Quotes inside the text are not
// escaped, so it must hold none.
std::string Quoted(const QxStr& text) { return "\"" + std::string(text.c_str()) + "\""; }

// A folder's path without its trailing backslash, as a script's argument.
QxStr Folder(const TestFolder& folder) {
  // By the usual Windows rules for arguments, a backslash right before a closing quote escapes
  // that quote, and Quoted would put one there. The path "C:\t\" becomes "C:\t".
  return folder.Path().Slice(0, folder.Path().GetLength() - 1);
}

// Printers, two instances, are shown with Drivers; Secret only to an analyst.
void WriteReport(const QxStr& path) {
  // The expected lines of the tests below depend on these names, values and their order, so a
  // change here has to be made there too. The Driver "<b>" is markup on purpose: it has to survive
  // being written as XML and read back.
  QxIssueDocument document;
  FillHeader(document);
  document.AddInstance(MakeInstance("Printers", "P1", {{"Driver", "<b>"}, {"Port", "LPT1"}}));
  document.AddInstance(MakeInstance("Printers", "P2", {{"Driver", "Generic"}}));
  document.AddInstance(MakeInstance("Drivers", "D1", {{"Name", "pcl"}}));
  document.AddInstance(MakeInstance("Notes", "N1", {{"Text", "out of paper"}}));
  document.AddInstance(MakeInstance("Secret", "S1", {{"Password", "hunter2"}}));
  // ASSERT_TRUE returns from this function only; a test that called it goes on without the report.
  ASSERT_TRUE(QxWriteIssueFile(path, document));
}

// One class's entry of a view specification.
std::string ViewEntry(const char* section, const char* display_name,
                      std::initializer_list<std::pair<const char*, const char*>> properties) {
  // The section goes into the class names and the display name into the key's value: "Printers"
  // with "Installed printers" gives the class ZKCDisplay_Printers with that text as its KEYVALUE.
  // Nothing is escaped, so the arguments must not hold characters that XML reserves.
  std::string entry(
      QxStr::Format("<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>helpdesk</HOST>"
                    "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH>"
                    "</NAMESPACEPATH><INSTANCENAME CLASSNAME=\"ZKCDisplay_%s\">"
                    "<KEYBINDING NAME=\"ZKCDisplay_%s_Binding\"><KEYVALUE>%s</KEYVALUE>"
                    "</KEYBINDING></INSTANCENAME></INSTANCEPATH>"
                    "<INSTANCE CLASSNAME=\"ZKCDisplay_%s\">",
                    section, section, display_name, section)
          .View());
  // A property with an empty value is still written, with an empty VALUE element, so a
  // specification can tell "given as empty" from "not given".
  for (const auto& [property, value] : properties) {
    entry += QxStr::Format("<PROPERTY NAME=\"%s\" TYPE=\"string\"><VALUE>%s</VALUE></PROPERTY>",
                           property, value)
                 .View();
  }
  return entry + "</INSTANCE></VALUE.OBJECTWITHPATH>";
}

// Notes is left out, so that the display test also covers a section that the specification doesn't
// know. Port has an empty display name and Drivers an empty AnalystRequired, to cover settings
// that are present but empty.
std::string ViewSpecification() {
  return "<?xml version=\"1.0\"?><VIEWSPEC>" +
         ViewEntry("Printers", "Installed printers",
                   {{"ClassVisibility", "All"},
                    {"AnalystRequired", "yes"},
                    {"CompatibleClasses", "Drivers"},
                    {"Driver_Display", "Driver name"},
                    {"Port_Display", ""},
                    {"Port_Visibility", "Analyst"}}) +
         ViewEntry("Drivers", "Drivers", {{"ClassVisibility", "All"}, {"AnalystRequired", ""}}) +
         ViewEntry("Secret", "Secrets", {{"ClassVisibility", "Analyst"}}) + "</VIEWSPEC>";
}

QxStr UserName() {
  // Used both to open the provider's settings of this user and as the answer expected from the
  // control's GetUserName.
  QxStr user;
  QwGetUserName(user);
  return user;
}

// The base of the tests that run one script against the registered DLL and compare all that it
// prints with a list of lines.
class ScriptedMethods : public testing::Test {
 protected:
  // cscript can't include one script in another, so the printing routines that the VBScript
  // files share are appended to a copy of each, in a folder apart from the one it works on.
  ChildResult Run(const QxStr& script, const std::string& arguments) {
    const QxStr scripts = SourcePath("tests\\e2e\\scripts\\");
    std::string text = ReadFileBytes(scripts + script);
    // The line break in between keeps the first line of say.vbs from joining the last line of a
    // script that ends without one. A .js script is copied as it is.
    if (script.View().ends_with(".vbs")) text += "\r\n" + ReadFileBytes(scripts + "say.vbs");
    const QxStr copy = copies_.Write(script, text);
    ChildResult run =
        RunChild(QxStr::Format("\"%s\" //nologo \"%s\" %s", SystemProgram("cscript.exe").c_str(),
                               copy.c_str(), arguments.c_str()));
    // A script that failed still gives its output back, so the comparison in the test also shows
    // how far it came.
    EXPECT_EQ(run.exit_code, 0u) << run.output;
    return run;
  }

  // Members are made in this order and destroyed in reverse, so the DLL is registered before a
  // script can run and unregistered after both folders' destructors.
  const RegisteredDll dll_;
  const TestFolder folder_;
  const TestFolder copies_;
};

TEST_F(ScriptedMethods, MakeFindMarkAndDeleteTheIssueFilesOfADataFolder) {
  const ChildResult run = Run("issue_files.vbs", Quoted(SourcePath("examples\\default.xml")) + " " +
                                                     Quoted(Folder(folder_)));
  // The whole output is compared, so a line too many fails as much as a wrong one. The folder is
  // passed without its trailing backslash, but the line for SetDataDirectory is expected to have
  // it.
  EXPECT_EQ(Lines(run.output), (std::vector<std::string>{
                                   "SetDataDirectory " + std::string(folder_.Path().c_str()),
                                   "NewIssueEx " + std::string(folder_.Path("case-2.xml").c_str()),
                                   "GetIssueFile []",
                                   "SetCurrentIssue case-2",
                                   "GetCurrentIssue []",
                                   "DeleteXMLIssueId [][]",
                                   "ok",
                               }));
  // The deleted report went as XML and as the cabinet that the control would have packed.
  EXPECT_EQ(folder_.List(), std::vector<QxStr>{});
}

TEST_F(ScriptedMethods, ReadAndDeleteTheSectionsInstancesAndPropertiesOfAReport) {
  const QxStr path = folder_.Path("report.xml");
  WriteReport(path);
  const ChildResult run = Run("report_parts.vbs", Quoted(path));
  // The second GetXMLSections comes after EndXMLIO, and has to fail with the control's own message
  // instead of answering from the report read before. In the line of ExpandMacros, the spaces of
  // the Notes text come out as %20 and the "<" and ">" of the Driver as %3c and %3e.
  EXPECT_EQ(Lines(run.output),
            (std::vector<std::string>{
                "StartXMLIO Printers,Drivers,Notes,Secret",
                "GetXMLSections P1,P2",
                "GetXMLKeys Driver,Port",
                "GetXMLSectionAttrValue PC1 root//dorvane",
                "GetUploadDataAttribute Printer does not print/2",
                "DeleteXMLKey Driver",
                "DeleteXMLInstance P1",
                "EndXMLIO ended",
                "GetXMLSections error 80004005 (01)6953=Caseloom I/O not started.|",
                "ExpandMacros out%20of%20paper on %3cb%3e",
                "ok",
            }));
  // Python's parser reads what the control wrote.
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  // The inner quotes keep the shell from taking the "<" and ">" of the value as redirections. P1
  // is expected in the file with its Driver, although the script's lines tell of a DeleteXMLKey
  // and a DeleteXMLInstance.
  EXPECT_EQ(RunUnixCommand(folder_.Path(), "python3 '" + checker +
                                               "' report.xml +Printers +Secret "
                                               "'Printers/P1/Driver=<b>'"),
            0);
}

// The identity is a provider of the test's own, whose user settings name the server and whose
// content folder holds the view specification.
class DisplayMethods : public ScriptedMethods {
 protected:
  DisplayMethods() {
    // Has to come before the user's folder is read from the context below. The script runs in a
    // process of its own and shares none of this context, so it can find the identity only by what
    // is left here in the registry and in files.
    ZkcInitContext(kFixtureProvider, {}, {}, true);
    RegKey settings;
    QwOpenProviderUserKey(settings, HKEY_CURRENT_USER, kFixtureProvider, UserName(), true);
    EXPECT_EQ(settings.WriteString("FANOUT_URL", server_), ERROR_SUCCESS);
    // Kept for the destructor, which works out from it what to delete.
    user_folder_ = ZkcGetContextValue("DirUserServer");
    QxStr content;
    EXPECT_TRUE(QwGetDir("DirContent", content, true));
    WriteFileBytes(content + "dfltview.xml", ViewSpecification());
  }
  ~DisplayMethods() override {
    DeleteRegTree(HKEY_CURRENT_USER, QxStr(kProviderListKey) + kFixtureProvider);
    // The provider's folder holds the user's.
    const QxStr user = user_folder_.Slice(0, user_folder_.GetLength() - 1);
    // Goes one level up from the user's folder: "C:\p\qxmethods\ann\" loses its last backslash,
    // and the cut after the last one that remains gives "C:\p\qxmethods\", which is deleted with
    // all that it holds.
    QwDeleteTree(user.Slice(0, user.ReverseFind('\\') + 1), true, true);
  }

  const TestContext context_;
  // Built from the base class's folder, which exists by then, and ready before the constructor's
  // body writes it to the settings as FANOUT_URL. It is the path of a folder, not a URL.
  const QxStr server_ = folder_.Path("server\\");
  QxStr user_folder_;
};

TEST_F(DisplayMethods, ShowsAReportAsTheIdentitysViewSpecificationSays) {
  const QxStr path = folder_.Path("report.xml");
  WriteReport(path);
  const ChildResult run = Run("display.js", std::string(kFixtureProvider) + " " + Quoted(path));
  // Drivers is missing from the displayed sections because Printers names it as compatible, and
  // Notes appears under its own name because it has no entry. Secret and Port show up only in the
  // lists for an analyst. The name after the slash in the line of GetXMLDisplayKeyName is empty,
  // as Port_Display is.
  EXPECT_EQ(Lines(run.output), (std::vector<std::string>{
                                   "GetModulePath " + std::string(BuildPath("qxmirel.dll").c_str()),
                                   "SetIdentity error 80004005",
                                   "GetCurrentServer " + std::string(server_.c_str()),
                                   "GetXMLDisplaySections Printers,Notes / Printers,Notes,Secret",
                                   "GetXMLDisplaySectionName Installed printers / Notes",
                                   "GetXMLDisplayKeys Driver / Driver,Port / []",
                                   "GetXMLDisplayKeyName Driver name / ",
                                   "GetXMLCompatibleClasses Drivers / []",
                                   "GetXMLRequiredSectionFlag 1 0 0",
                                   "GetXMLSectionVisibility Analyst / []",
                                   "GetXMLKeyVisibility Analyst / []",
                                   "GetXMLRequiredSections Drivers,Printers",
                                   "ok",
                               }));
}

class RegistryMethods : public ScriptedMethods {
 protected:
  // Deletes the key even when the script stopped before its own RegistryDelete, so that a failed
  // run leaves nothing for the next one to find.
  ~RegistryMethods() override { DeleteRegTree(HKEY_CURRENT_USER, Key()); }
  // The script is given only kFixtureKey, so this path has to agree with the one that the script
  // builds from it.
  static QxStr Key() { return QxStr("Software\\Vantrell\\") + kFixtureKey; }
};

TEST_F(RegistryMethods, WritesReadsAndDeletesAKeyOfItsOwnAndTellsTheAgentsInformation) {
  const ChildResult run = Run("registry.vbs", kFixtureKey);
  char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
  // Goes in as the size of the buffer, which has room for the terminating null, and comes back as
  // the length of the name.
  DWORD size = sizeof computer;
  GetComputerNameA(computer, &size);
  // 80070057 is E_INVALIDARG: the root HKCR and the type REG_BINARY are expected to be refused,
  // with the refused word in the message, rather than to give an empty answer or False.
  EXPECT_EQ(Lines(run.output),
            (std::vector<std::string>{
                "SetRegValue True",
                "GetRegValue hello",
                "SetRegValueEx True",
                "GetRegValueEx 42 hello",
                "RegistryDelete True [] True []",
                "GetRegValue error 80070057 (01)12631=Invalid parameter: [HKCR].|",
                "SetRegValueEx error 80070057 (01)12631=Invalid parameter: [REG_BINARY].|",
                "GetZKCAgentInfo " + std::string(computer) + " false",
                "GetUserName " + std::string(UserName().c_str()),
                "ok",
            }));
  // The key itself went too.
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, Key(), KEY_READ));
}

TEST_F(ScriptedMethods, SendAReportFileAndTellWhatARefusingServerAnswered) {
  const TestHttpServer server;
  // The folder behind the URL /files/issue/, from which the uploaded cabinet is read below.
  CreateDirectoryA(server.Files("issue").c_str(), nullptr);
  const QxStr path = folder_.Path("report.xml");
  WriteReport(path);
  const ChildResult run =
      Run("submit_file.vbs", Quoted(path) + " " + Quoted(server.HttpUrl("/files/issue/")) + " " +
                                 Quoted(server.HttpUrl("/status/500/")));
  // The first upload is stored and answered with 201. The second goes to an address that answers
  // 500, and the script is expected to learn that number and its text from GetLastError and
  // GetLastErrorMsg.
  EXPECT_EQ(Lines(run.output), (std::vector<std::string>{
                                   "SubmitIssueEx True 201",
                                   "GetLastError False 500",
                                   "GetLastErrorMsg status 500",
                                   "ok",
                               }));
  // The file went as a cabinet of its name, and stays as it was.
  folder_.Write("received.cab", ReadFileBytes(server.Files("issue\\report.cab")));
  // Unpacked into "out" because the cabinet's report.xml would otherwise overwrite the file that
  // it is compared with.
  EXPECT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d out received.cab"), 0);
  EXPECT_EQ(folder_.Read("out\\report.xml"), folder_.Read("report.xml"));
}

}  // namespace
