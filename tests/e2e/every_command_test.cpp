// One template with every kind of command, run by the registered DLL on fixtures of the test's own:
// a registry key, a folder of files, a shortcut in the Start menu, an environment variable, a web
// server on this machine, WMI, and a VBScript and a JScript block. Python's parser reads the
// report. The scans of every drive are shown on the engine with a drive of the test's own.
#include <shlobj.h>

#include <string>
#include <vector>

#include "cross/util/com/com_ptr.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/text/converted_text.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"

namespace {

constexpr char kFixtureKey[] = "Software\\Vantrell\\CommandFixture";
// The spooler's record of a local printer, which it lists as one.
constexpr char kPrinterKey[] =
    "System\\CurrentControlSet\\Control\\Print\\Printers\\Fixture Printer";
constexpr char kVariable[] = "QX_COMMAND_FIXTURE";
constexpr char kMarker[] = "{:::";
constexpr char kShortcutFolder[] = "Qx Commands";

// A value of the "CLASS" instance Kl_Values/Values, and what the report holds for it: "=text",
// "~pattern" or "-" for none (the expectations of check_report.py).
struct ValueCase {
  const char* property;
  const char* expression;
  const char* expected;
};

// In the texts, {dir} is the fixture folder (with its backslash), {key} the fixture key below
// HKEY_CURRENT_USER, {web} the web server's file root and {port} its port.
const ValueCase kValueCases[] = {
    {"Text", "RegQueryValue|HKEY_CURRENT_USER|{key}|Text", "=Caf\xc3\xa9 & <b>"},
    {"Count", "RegQueryValue|HKEY_CURRENT_USER|{key}|Count", "=7"},
    {"AllOnes", "RegQueryValue|HKEY_CURRENT_USER|{key}|AllOnes", "=-1"},
    {"Short", "RegQueryValue|HKEY_CURRENT_USER|{key}|Short", "=5"},
    {"Bytes", "RegQueryValue|HKEY_CURRENT_USER|{key}|Bytes", "=01 AB "},
    {"Lines", "RegQueryValue|HKEY_CURRENT_USER|{key}|Lines", "~a?b"},
    {"Absent", "RegQueryValue|HKEY_CURRENT_USER|{key}|Absent", "-"},
    {"KeyThere", "RegQueryKey|HKEY_CURRENT_USER|{key}", "=YES"},
    {"KeyMissing", "RegQueryKey|HKEY_CURRENT_USER|{key}\\Missing", "=NO"},
    {"Matched", "MatchRegValue|HKEY_CURRENT_USER|{key}|Version|5.*|new", "=new"},
    {"Unmatched", "MatchRegValue|HKEY_CURRENT_USER|{key}|Version|6.*|new", "-"},
    {"NET", "RegQueryDevice", "~[YN][EO]*"},
    {"CDROM", "RegQueryDevice", "~[YN][EO]*"},
    {"USB", "RegQueryDevice", "~[YN][EO]*"},
    {"NETDESC", "RegQueryDevice", "~*"},
    {"Drives", "RegQueryDevice", "=NO"},
    {"Ini", "IniQueryValue|{dir}settings.ini|Main|Key", "=From the file"},
    {"IniMissing", "IniQueryValue|{dir}settings.ini|Main|Other", "-"},
    // Fetched as written, so the path's case reaches the server; the header is upper-cased, and
    // the content escaped for the viewer inside its CDATA section.
    {"Web", "UncEnum|SOURCE={web}Notes.txt|NOVERSION",
     "~*[[]UNCINFO|SOURCE=HTTP://127.0.0.1:{port}/FILES/NOTES.TXT|NOVERSION]?"
     "first &lt;line&gt; &amp; more*"},
    {"WebMissing", "UncEnum|SOURCE={web}notes.txt|NOINFO", "-"},
    {"Ping", "PingTest|127.0.0.1", "=1"},
    {"Connect", "TestConnect|127.0.0.1|{port}", "=1"},
    {"Refused", "TestConnect|127.0.0.1|1|3000", "=0"},
    {"OS", "OSName", "~*Windows*"},
    {"Words", "just words", "=just words"},
};

// One node of the template and what the report holds after it.
struct NodeCase {
  const char* commands;  // what the row shows
  std::string node;
  std::vector<std::string> expected;
};

const NodeCase kNodeCases[] = {
    {"LogicalDiskEnum",
     "<SCRIPT><LogicalDiskEnum NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Drive\"/></SCRIPT>",
     {"Kl_Drive/C:*/TotalCapacity~[1-9]*", "Kl_Drive/C:*/TotalFreeSpace~[0-9]*"}},
    {"AppEnum",
     "<SCRIPT><AppEnum NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_App\"/></SCRIPT>",
     {"Kl_App/?:*\\cscript.exe*(*)/PID~[1-9]*",
      "Kl_App/?:*\\cscript.exe*(*)/AppPath~?:*\\cscript.exe",
      "Kl_App/?:*\\cscript.exe*(*)/ProductVersion"}},
    {"EnvEnum",
     "<SCRIPT><EnvEnum NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Env\"/></SCRIPT>",
     {"Kl_Env/QX_COMMAND_FIXTURE/Value=shown & <kept>"}},
    {"PrinterEnum",
     "<SCRIPT><PrinterEnum NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Printer\"/></SCRIPT>",
     {"Kl_Printer/Fixture Printer/Type=Local"}},
    {"RegEnumValue, RegEnumFixedValues: two commands of one key",
     "<SCRIPT>HKEY_CURRENT_USER|{key}<RegEnumValue CLASSNAME=\"Kl_RegValue\"/>"
     "<RegEnumFixedValues CLASSNAME=\"Kl_RegFixed\"/></SCRIPT>",
     {"Kl_RegValue/Count/ValueValue=7", "Kl_RegValue/Text/ValueValue=Caf\xc3\xa9 & <b>",
      "Kl_RegValue/Bytes/KeyName={key}", "Kl_RegFixed/{key}/Count=7",
      "Kl_RegFixed/{key}/Bytes=01 AB ", "Kl_RegFixed/{key}/KeyName={key}"}},
    {"RegEnumKey",
     "<SCRIPT>HKEY_CURRENT_USER|{key}\\Apps<RegEnumKey CLASSNAME=\"Kl_RegKey\"/></SCRIPT>",
     {"#Kl_RegKey=2", "Kl_RegKey/One/KeyName={key}\\Apps", "Kl_RegKey/Two/SubKeyName=Two"}},
    {"RegEnumKey on a missing key",
     "<SCRIPT>HKEY_CURRENT_USER|{key}\\Missing<RegEnumKey CLASSNAME=\"Kl_RegMissing\"/></SCRIPT>",
     {"Kl_RegMissing/{key}\\Missing/KeyName@ErrorNo=2"}},
    {"RegEnumFixedValues on a key without values",
     "<SCRIPT>HKEY_CURRENT_USER|{key}\\Empty<RegEnumFixedValues CLASSNAME=\"Kl_RegEmpty\"/>"
     "</SCRIPT>",
     {"Kl_RegEmpty/{key}\\Empty/ValueName@ErrorNo=259"}},
    // The instance template keeps its own characters; the registry's data stays data.
    {"RegWildcard",
     "<SCRIPT><RegWildcard PATTERN=\"HKCU\\{key}\\Apps\\*-Version\" LABEL=\"list &amp; more\">"
     "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>%HOST%</HOST>"
     "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
     "<INSTANCENAME CLASSNAME=\"Kl_Wild\"><KEYBINDING NAME=\"App\"><KEYVALUE>%1%</KEYVALUE>"
     "</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Kl_Wild\">"
     "<PROPERTY NAME=\"Data\" TYPE=\"string\"><VALUE>%REGDATA%</VALUE></PROPERTY>"
     "<PROPERTY NAME=\"Label\" TYPE=\"string\"><VALUE>%LABEL% \xc3\xa9 &amp; co</VALUE></PROPERTY>"
     "</INSTANCE></VALUE.OBJECTWITHPATH></RegWildcard></SCRIPT>",
     {"#Kl_Wild=2", "Kl_Wild/One/Data=1.0", "Kl_Wild/Two/Data=2.0 & <new>",
      "Kl_Wild/Two/Label=list & more \xc3\xa9 & co"}},
    {"ScanStrInFile, its folder named by the registry",
     "<SCRIPT>app.log|*error*| / |HKCU\\{key}\\LogDir"
     "<ScanStrInFile NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Log\"/></SCRIPT>",
     {"Kl_Log/Kl_Log/Lines=2;4", "Kl_Log/Kl_Log/Text=an error here / error <again> & more"}},
    {"ScanFile",
     "<SCRIPT><ScanFile CLASSNAME=\"Kl_Files\"><File FileName=\"*.dll,*.txt\" "
     "FilePath=\"{dir}data\" Upload=\"TRUE\"/><File FileName=\"*.bin\" FilePath=\"{dir}data\" "
     "PropMask=\"3\"/></ScanFile></SCRIPT>",
     {"#Kl_Files=3", "Kl_Files/a.dll/FileSize=1", "Kl_Files/b.txt/FilePath={dir}data\\sub\\",
      "Kl_Files/b.txt/FileModifiedTime~????????????????ffffffff", "Kl_Files/c.bin/Filename=c.bin",
      "-Kl_Files/c.bin/FileSize"}},
    {"FileProp, its folder named by the registry",
     "<SCRIPT><FileProp CLASSNAME=\"Kl_File\"><File FileName=\"report.txt\" FilePath=\"elsewhere\" "
     "RegMapPath=\"HKCU\\{key}\\LogDir\" Upload=\"true\"/><File FileName=\"gone.txt\" "
     "FilePath=\"{dir}\"/></FileProp></SCRIPT>",
     {"#Kl_File=1", "Kl_File/report.txt/FileSize=12", "Kl_File/report.txt/FilePath={dir}",
      "Kl_File/report.txt/FileVersion=0.0.0.0"}},
    {"ScanLnk",
     "<SCRIPT><ScanLnk CLASSNAME=\"Kl_Lnk\"/></SCRIPT>",
     {"Kl_Lnk/Fixture Pad/LnkFolder=Qx Commands", "Kl_Lnk/Fixture Pad/LnkDescription=Edits text",
      "Kl_Lnk/Fixture Pad/ExeFilename=pad.exe", "Kl_Lnk/Fixture Pad/ExeDir={dir}bin\\"}},
    // WMI's property walk answers E_NOTIMPL here: the instance has its key binding alone.
    {"WQL",
     "<SCRIPT LANG=\"WQL\"><CLASS NAMESPACE=\"root/cimv2\" CLASSNAME=\"Kl_Wmi\" "
     "KEYBINDINGNAME=\"Caption\">SELECT * FROM Win32_OperatingSystem</CLASS></SCRIPT>"
     "<SCRIPT LANG=\"WQL\"><CLASS CLASSNAME=\"Kl_WmiNone\">SELECT * FROM No_Such_Class</CLASS>"
     "</SCRIPT>",
     {"Kl_Wmi/*Windows*/(key)=Caption", "-Kl_WmiNone"}},
    {"VBScript",
     "<SCRIPT LANG=\"VBSCRIPT\"><![CDATA[\n"
     "Set d = Caseloom.CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"answer\", 42\n"
     "Caseloom.Write \"<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>\" & _\n"
     "  \"<LOCALNAMESPACEPATH><NAMESPACE NAME='root'/></LOCALNAMESPACEPATH></NAMESPACEPATH>\" & _\n"
     "  \"<INSTANCENAME CLASSNAME='Kl_Vbs'><KEYBINDING "
     "NAME='Name'><KEYVALUE>VBScript</KEYVALUE>\"\n"
     "Caseloom.Write \"</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME='Kl_Vbs'>\" "
     "& _\n"
     "  \"<PROPERTY NAME='Answer' TYPE='string'><VALUE>\" & d(\"answer\") & "
     "\"</VALUE></PROPERTY>\" & _\n"
     "  \"</INSTANCE></VALUE.OBJECTWITHPATH>\"\n"
     "]]></SCRIPT>",
     {"Kl_Vbs/VBScript/Answer=42"}},
    {"JScript",
     "<SCRIPT LANG=\"JAVASCRIPT\"><![CDATA[\n"
     "var parts = ['<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>',\n"
     "  '<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>',\n"
     "  '<INSTANCENAME CLASSNAME=\"Kl_Js\"><KEYBINDING "
     "NAME=\"Name\"><KEYVALUE>JScript</KEYVALUE>',\n"
     "  '</KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"Kl_Js\">',\n"
     "  '<PROPERTY NAME=\"Sum\" TYPE=\"string\"><VALUE>' + (1 + 2) + '</VALUE></PROPERTY>',\n"
     "  '</INSTANCE></VALUE.OBJECTWITHPATH>'];\n"
     "for (var i = 0; i < parts.length; i++) Caseloom.Write(parts[i]);\n"
     "]]></SCRIPT>",
     {"Kl_Js/JScript/Sum=3"}},
};

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& by) {
  for (const auto& [from, to] : by) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}

class EveryCommand : public testing::Test {
 protected:
  EveryCommand() {
    CoInitialize(nullptr);
    MakeRegistryFixture();
    MakeFileFixture();
    SetEnvironmentVariableA(kVariable, "shown & <kept>");
    WriteFileBytes(server_.Files("Notes.txt"), "first <line> & more\r\n");
  }

  ~EveryCommand() override {
    DeleteRegTree(HKEY_CURRENT_USER, kFixtureKey);
    DeleteRegTree(HKEY_LOCAL_MACHINE, kPrinterKey);
    SetEnvironmentVariableA(kVariable, nullptr);
    if (!shortcuts_.IsEmpty()) {
      DeleteFileA((shortcuts_ + "\\Fixture Pad.lnk").c_str());
      RemoveDirectoryA(shortcuts_.c_str());
    }
    CoUninitialize();
  }

  void MakeRegistryFixture() {
    SetRegString(HKEY_CURRENT_USER, kFixtureKey, "Text", "Caf\xe9 & <b>");
    SetRegDword(HKEY_CURRENT_USER, kFixtureKey, "Count", 7);
    SetRegDword(HKEY_CURRENT_USER, kFixtureKey, "AllOnes", 0xFFFFFFFF);
    SetRegData(HKEY_CURRENT_USER, kFixtureKey, "Short", REG_DWORD, std::string_view("\x05\x00", 2));
    SetRegData(HKEY_CURRENT_USER, kFixtureKey, "Bytes", REG_BINARY, "\x01\xab");
    SetRegData(HKEY_CURRENT_USER, kFixtureKey, "Lines", REG_MULTI_SZ,
               std::string_view("a\0b\0\0", 5));
    SetRegString(HKEY_CURRENT_USER, kFixtureKey, "Version", "5.1");
    SetRegString(HKEY_CURRENT_USER, kFixtureKey, "LogDir", folder_.Path());
    SetRegString(HKEY_CURRENT_USER, QxStr(kFixtureKey) + "\\Apps\\One", "Version", "1.0");
    SetRegString(HKEY_CURRENT_USER, QxStr(kFixtureKey) + "\\Apps\\Two", "Version", "2.0 & <new>");
    SetRegString(HKEY_CURRENT_USER, QxStr(kFixtureKey) + "\\Apps\\Two", "Other", "2");
    EXPECT_TRUE(RegKey::Create(HKEY_CURRENT_USER, QxStr(kFixtureKey) + "\\Empty", KEY_WRITE));
    SetRegDword(HKEY_LOCAL_MACHINE, kPrinterKey, "Attributes", PRINTER_ATTRIBUTE_LOCAL);
  }

  void MakeFileFixture() {
    folder_.Write("app.log", "start\r\nan error here\r\nfine\r\nerror <again> & more\r\n");
    folder_.Write("settings.ini", "[Main]\r\nKey=From the file\r\n");
    folder_.Write("data\\a.dll", "a");
    folder_.Write("data\\sub\\b.txt", "bb");
    folder_.Write("data\\c.bin", "ccc");
    folder_.Write("report.txt", "12 bytes of.");
    folder_.Write("issues\\.keep", "");

    // A shortcut in the user's Start menu to a program of the test's own.
    char system[MAX_PATH] = {};
    GetSystemDirectoryA(system, MAX_PATH);
    folder_.Write("bin\\pad.exe", "");
    ASSERT_TRUE(CopyFileA((QxStr(system) + "\\notepad.exe").c_str(),
                          folder_.Path("bin\\pad.exe").c_str(), FALSE));
    char programs[MAX_PATH] = {};
    ASSERT_HRESULT_SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PROGRAMS, nullptr, 0, programs));
    shortcuts_ = QxStr(programs) + "\\" + kShortcutFolder;
    CreateDirectoryA(shortcuts_.c_str(), nullptr);
    ComPtr<IShellLinkA> link;
    ASSERT_HRESULT_SUCCEEDED(link.Create(CLSID_ShellLink, CLSCTX_INPROC_SERVER));
    link->SetPath(folder_.Path("bin\\pad.exe").c_str());
    link->SetDescription("Edits text");
    const ComPtr<IPersistFile> file = link.As<IPersistFile>();
    ASSERT_TRUE(file);
    ASSERT_HRESULT_SUCCEEDED(
        file->Save(QwConvertedText::WideFromAnsi(shortcuts_ + "\\Fixture Pad.lnk").c_str(), TRUE));
  }

  std::string Fill(const std::string& text) const {
    const QxStr web = server_.HttpUrl("files/");
    return Replaced(text, {{"{dir}", std::string(folder_.Path())},
                           {"{key}", kFixtureKey},
                           {"{web}", std::string(web)},
                           {"{port}", std::to_string(server_.GetHttpPort())}});
  }

  // The template, and the expectations of check_report.py, one a line.
  std::pair<std::string, std::string> Template() const {
    std::string values =
        "<SCRIPT><CLASS NAMESPACE=\"root/qx\" CLASSNAME=\"Kl_Values\" KEYBINDINGVALUE=\"Values\">"
        "SELECT HostName,UserName";
    std::string expected = "Kl_Values/Values/UserName~?*\n";
    for (const ValueCase& value : kValueCases) {
      values += QxStr::Format("<PROPERTY PROPNAME=\"%s\">%s</PROPERTY>", value.property,
                              value.expression);
      expected += value.expected == std::string_view("-")
                      ? QxStr::Format("-Kl_Values/Values/%s\n", value.property)
                      : QxStr::Format("Kl_Values/Values/%s%s\n", value.property, value.expected);
    }
    std::string body = values + "</CLASS></SCRIPT>\n";
    for (const NodeCase& node : kNodeCases) {
      body += node.node + "\n";
      for (const std::string& line : node.expected) expected += line + "\n";
    }
    return {Fill("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPLOADINFO>\n" + body +
                 "</UPLOADINFO>\n"),
            Fill(expected)};
  }

  const TestHttpServer server_;
  const RegisteredDll dll_;
  const TestFolder folder_;
  QxStr shortcuts_;
};

TEST_F(EveryCommand, NewIssueRunsEachCommandOnItsFixtureAndPacksTheMarkedFiles) {
  const auto [template_text, expected] = Template();
  folder_.Write("every.xml", template_text);
  folder_.Write("expected.txt", expected);
  const QxStr issues = folder_.Path("issues");
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\make_issue.vbs",
                QxStr::Format("\"%s\" \"%s\"", folder_.Path("every.xml").c_str(), issues.c_str()));
  ASSERT_EQ(run.exit_code, 0u) << run.output;
  const std::string id = run.output.substr(0, run.output.find('\r'));
  ASSERT_EQ(id.size(), 36u) << run.output;

  ASSERT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d out issues/" + id + ".cab"), 0);
  const std::string report = folder_.Read(QxStr("out\\") + id.c_str() + ".xml");
  EXPECT_EQ(report.find(kMarker), std::string::npos);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  EXPECT_EQ(RunUnixCommand(folder_.Path(), "python3 '" + checker + "' out/" + id +
                                               ".xml @expected.txt 2>failed.txt"),
            0)
      << folder_.Read("failed.txt");

  // The files that ScanFile and FileProp marked, beside the report.
  ASSERT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d files issues/" + id + "_files.cab"),
            0);
  EXPECT_THAT(folder_.List("files"), testing::UnorderedElementsAre("a.dll", "b.txt", "report.txt"));
  EXPECT_EQ(folder_.Read("files\\b.txt"), "bb");
}

}  // namespace
