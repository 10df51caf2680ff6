// Runs every template example of docs/templates.md through the engine, on the example machine
// that the document describes, and checks the instances that the document says it gives.
#include <shlobj.h>

#include <sstream>
#include <string>
#include <vector>

#include "collect/template/command_table.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"
#include "tests/collect/template/template_run.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

// The document's examples name the example machine's one drive so; the test's folder stands in.
constexpr std::string_view kExampleDrive = "X:\\";
constexpr char kViewerKey[] = "SOFTWARE\\Example\\Viewer";
constexpr char kShortcutFolder[] = "Example";
constexpr char kAnyValue[] = "*";
constexpr char kMoreInstances[] = "...";
constexpr char kNoProperty[] = "(none)";

struct ExpectedInstance {
  std::string class_name;
  std::string key_name;
  std::string key_value;
  std::vector<std::pair<std::string, std::string>> properties;
};

struct Example {
  int line;
  std::string body;
  std::vector<ExpectedInstance> instances;
  bool more = false;
};

std::string Trim(std::string_view text) { return std::string(QwStrTrim(text)); }

// An "instances" block: what the example before it gives.
//   CLASS KEYNAME=KEYVALUE
//     PROPERTY = VALUE      (the value "*" stands for any, "(none)" for a missing property)
//   ...                     (further instances that depend on the machine)
void ReadInstances(const std::string& block, Example& example) {
  std::istringstream entries(block);
  std::string entry;
  while (std::getline(entries, entry)) {
    const std::string text = Trim(entry);
    if (text.empty()) continue;
    if (text == kMoreInstances) {
      example.more = true;
    } else if (entry.starts_with(" ")) {
      const std::size_t equals = text.find('=');
      EXPECT_FALSE(example.instances.empty() || equals == std::string::npos) << text;
      if (example.instances.empty() || equals == std::string::npos) continue;
      example.instances.back().properties.emplace_back(Trim(text.substr(0, equals)),
                                                       Trim(text.substr(equals + 1)));
    } else {
      const std::size_t blank = text.find(' ');
      const std::size_t equals = text.find('=', blank);
      EXPECT_TRUE(blank != std::string::npos && equals != std::string::npos) << text;
      if (blank == std::string::npos || equals == std::string::npos) continue;
      example.instances.push_back({text.substr(0, blank),
                                   text.substr(blank + 1, equals - blank - 1),
                                   text.substr(equals + 1),
                                   {}});
    }
  }
}

// The blocks fenced as "xml", each with the "instances" block that follows it.
std::vector<Example> ReadExamples(const std::string& document) {
  std::vector<Example> examples;
  std::istringstream lines(document);
  std::string line;
  std::string fence;
  std::string block;
  int number = 0;
  int block_line = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (fence.empty()) {
      if (line.starts_with("```")) {
        fence = line.substr(3);
        block.clear();
        block_line = number;
      }
      continue;
    }
    if (line != "```") {
      block += line + "\n";
      continue;
    }
    if (fence == "xml") {
      examples.push_back({block_line, block, {}});
    } else if (fence == "instances") {
      const bool follows_an_example =
          !examples.empty() && examples.back().instances.empty() && !examples.back().more;
      EXPECT_TRUE(follows_an_example) << "line " << block_line << ": instances of no example";
      if (follows_an_example) ReadInstances(block, examples.back());
    }
    fence.clear();
  }
  return examples;
}

class DocumentedTemplates : public testing::Test {
 protected:
  DocumentedTemplates() { CoInitialize(nullptr); }
  ~DocumentedTemplates() override {
    if (!shortcut_.IsEmpty()) {
      DeleteFileA(shortcut_.c_str());
      RemoveDirectoryA(shortcut_.Slice(0, shortcut_.ReverseFind('\\')).c_str());
    }
    CoUninitialize();
  }

  // The text with the example drive's name replaced by the folder that stands for it.
  std::string Local(std::string text) const {
    const std::string drive = std::string(drive_.Path());
    for (std::size_t at = text.find(kExampleDrive); at != std::string::npos;
         at = text.find(kExampleDrive, at + drive.size())) {
      text.replace(at, kExampleDrive.size(), drive);
    }
    return text;
  }

  // The files, registry and Start menu of the example machine.
  void MakeExampleMachine() {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    drive_.Write("Tools\\viewer.exe", "");
    ASSERT_TRUE(CopyFileA(program, Local("X:\\Tools\\viewer.exe").c_str(), FALSE));
    drive_.Write("Support\\viewer.ini", "[Display]\r\nTheme=Dark\r\nZoom=120\r\n");
    drive_.Write("Support\\viewer.log",
                 "started\r\nerror: no printer\r\nopened report.pdf\r\nerror: disk full\r\n");
    drive_.Write("Support\\notes.txt", "Call back after 5 pm & ask for <Ann>");

    SetRegString(HKEY_LOCAL_MACHINE, kViewerKey, "Version", "5.1");
    SetRegDword(HKEY_LOCAL_MACHINE, kViewerKey, "MaxDocuments", 8);
    SetRegString(HKEY_LOCAL_MACHINE, kViewerKey, "InstallDir", Local("X:\\Tools\\"));
    SetRegString(HKEY_LOCAL_MACHINE, QxStr(kViewerKey) + "\\Plugins\\Pdf", "Version", "2.0");
    SetRegString(HKEY_LOCAL_MACHINE, QxStr(kViewerKey) + "\\Plugins\\Zip", "Version", "1.4");

    const QxStr programs = QwGetDirMacroValue(kMacroPrograms);
    ASSERT_FALSE(programs.IsEmpty());
    const QxStr folder = QwPathAddBackslash(programs) + kShortcutFolder;
    CreateDirectoryA(folder.c_str(), nullptr);
    shortcut_ = folder + "\\Viewer.lnk";
    ComPtr<IShellLinkA> link;
    ASSERT_HRESULT_SUCCEEDED(link.Create(CLSID_ShellLink, CLSCTX_INPROC_SERVER));
    link->SetPath(Local("X:\\Tools\\viewer.exe").c_str());
    link->SetDescription("Shows reports");
    const ComPtr<IPersistFile> file = link.As<IPersistFile>();
    ASSERT_TRUE(file);
    ASSERT_HRESULT_SUCCEEDED(file->Save(QwConvertedText::WideFromAnsi(shortcut_).c_str(), TRUE));
  }

  std::unique_ptr<QxSysInfoCollection> MakeFacts() const {
    return MakeFactTree({
        {QxStr(drive_.Path()),
         kSysInfoDrive,
         {{"TotalCapacity", "100000"},
          {"TotalFreeSpace", "40000"},
          {"FreeSpaceAvailableToUser", "30000"}}},
        {"OS", kSysInfoOs, {{"OSProductName", "Windows 7 Professional"}}},
        {QxStr(Local("X:\\Tools\\viewer.exe (1234)")), kSysInfoRunningApp, {}},
        {"Environment", kSysInfoEnvironment, {{"VIEWER_HOME", QxStr(Local("X:\\Tools"))}}},
        {"Office Laser", kSysInfoPrinter, {{"Type", "Network"}, {"Server", "\\\\print"}}},
    });
  }

  void Check(const Example& example) {
    SCOPED_TRACE("docs/templates.md line " + std::to_string(example.line));
    TemplateRun run(MakeFacts());
    QxIssueSummary& summary = run.Summary();
    summary.hostName = "desk-17";
    summary.userName = "ann";
    summary.osName = "Windows 7";
    summary.description = "The viewer hangs";

    // A whole template loses its declaration and root, which the run puts back.
    std::string body = Local(example.body);
    if (const std::size_t declaration = body.find("?>"); declaration != std::string::npos) {
      body.erase(0, declaration + 2);
    }
    if (Trim(QwStrTrim(body, '\n')).starts_with("<UPLOADINFO")) {
      const std::size_t open = body.find('>');
      const std::size_t close = body.rfind("</UPLOADINFO>");
      ASSERT_NE(close, std::string::npos);
      body = body.substr(open + 1, close - open - 1);
    }
    ASSERT_TRUE(run.Run(body)) << run.Errors().c_str();
    EXPECT_EQ(run.Errors(), "");
    const auto issue = run.Issue();
    ASSERT_TRUE(issue);
    if (example.more) {
      EXPECT_GE(issue->GetInstanceCount(), static_cast<int>(example.instances.size()));
    } else {
      EXPECT_EQ(issue->GetInstanceCount(), static_cast<int>(example.instances.size()));
    }
    for (const ExpectedInstance& expected : example.instances) {
      const std::string key_value = Local(expected.key_value);
      const QxCimInstance* found = nullptr;
      for (const auto& instance : issue->GetInstances()) {
        if (instance->className == expected.class_name && instance->keyName == expected.key_name &&
            (expected.key_value == kAnyValue || instance->keyValue == key_value)) {
          found = instance.get();
          break;
        }
      }
      ASSERT_TRUE(found) << expected.class_name << " " << expected.key_name << "=" << key_value;
      for (const auto& [name, value] : expected.properties) {
        const QxCimProperty* const property = found->FindProperty(name.c_str());
        if (value == kNoProperty) {
          EXPECT_FALSE(property) << expected.class_name << "." << name;
          continue;
        }
        ASSERT_TRUE(property) << expected.class_name << "." << name;
        if (value != kAnyValue) {
          EXPECT_EQ(property->value, Local(value)) << expected.class_name << "." << name;
        }
      }
    }
    // Files marked for upload travel in the cabinet beside the report.
    if (example.body.find("Upload=\"true\"") != std::string::npos) {
      EXPECT_TRUE(run.Folder().Has("issue_files.cab"));
    }
  }

  TestContext context_;
  TestRegistry registry_;
  TestFolder drive_;
  QxStr shortcut_;
};

TEST_F(DocumentedTemplates, EveryExampleGivesWhatTheDocumentSays) {
  const std::string document = ReadFileBytes(SourcePath("docs\\templates.md"));
  ASSERT_FALSE(document.empty());
  const std::vector<Example> examples = ReadExamples(document);
  ASSERT_FALSE(examples.empty());
  ASSERT_NO_FATAL_FAILURE(MakeExampleMachine());

  std::string all_examples;
  for (const Example& example : examples) {
    EXPECT_TRUE(!example.instances.empty() || example.more)
        << "line " << example.line << ": an example without its instances";
    all_examples += example.body;
    Check(example);
  }
  // Each command has an example of its own.
  for (const QxCommandRow& row : QxGetCommandTable()) {
    if (row.kind == QxCommandKind::kMarker) continue;
    const std::string name(row.name);
    const bool shown = row.kind == QxCommandKind::kElement
                           ? all_examples.find("<" + name) != std::string::npos
                           : all_examples.find(">" + name) != std::string::npos;
    EXPECT_TRUE(shown) << name << " has no example";
  }
}

}  // namespace
