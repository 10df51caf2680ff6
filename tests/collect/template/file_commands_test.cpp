#include <list>
#include <set>

#include "collect/template/file_paths.h"
#include "cross/util/base/handle.h"
#include "tests/collect/template/template_run.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

constexpr std::uint64_t kLargeFileSize = 5ull << 30;

// A file of that size whose content the file system need not store.
void MakeLargeFile(const QxStr& path, std::uint64_t size) {
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file);
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
  ASSERT_TRUE(SetEndOfFile(file.Get()));
}

std::vector<QxStr> PropertyNames(const QxCimInstance& instance) {
  std::vector<QxStr> names;
  for (const auto& [name, property] : instance.properties) names.push_back(property->name);
  return names;
}

std::set<QxStr, iTCHAR_less> Keys(const QxIssueDocument& issue) {
  std::set<QxStr, iTCHAR_less> keys;
  for (const auto& instance : issue.GetInstances()) keys.insert(instance->keyValue);
  return keys;
}

class FileCommands : public testing::Test {
 protected:
  FileCommands()
      : run_(MakeFactTree({{QxStr(drive_.Path()), kSysInfoDrive, {{"TotalCapacity", "1"}}}})) {
    context_.Set("DirUserServer", run_.Folder().Path());
  }

  // The command element inside a "SCRIPT" of that text, in a tree that lives with the test.
  QwXMLNode Command(const std::string& script_text, const std::string& command) {
    trees_.emplace_back();
    EXPECT_TRUE(trees_.back().LoadBuffer("<SCRIPT>" + script_text + command + "</SCRIPT>"));
    return trees_.back().GetRoot().GetFirstChild();
  }

  std::unique_ptr<QxIssueDocument> RunScript(const std::string& script_text,
                                             const std::string& command) {
    EXPECT_TRUE(run_.Run("<SCRIPT>" + script_text + command + "</SCRIPT>"));
    return run_.Issue();
  }

  TestContext context_;
  TestRegistry registry_;
  TestFolder drive_;
  TemplateRun run_;
  std::list<QwXMLTree> trees_;
};

TEST_F(FileCommands, ScanStrInFileReportsTheMatchingLines) {
  const QxStr log = run_.Folder().Write(
      "logs\\a.log", "start\r\nan error here\r\nfine\r\nfine\r\nerror <again> & more\r\n");
  const std::string path = std::string(log);
  const std::string command = "<ScanStrInFile CLASSNAME=\"Log\" NAMESPACE=\"root\"/>";

  auto issue = RunScript(path + "|*error*||", command);
  ASSERT_TRUE(issue);
  ASSERT_EQ(issue->GetInstanceCount(), 1);
  const QxCimInstance& lines = *issue->GetInstances()[0];
  EXPECT_EQ(lines.keyName, "Log");
  EXPECT_EQ(lines.keyValue, "Log");
  EXPECT_EQ(PropertyNames(lines), (std::vector<QxStr>{"Line2", "Line5", "Lines"}));
  EXPECT_EQ(ValueOf(lines, "Line2"), "an error here");
  EXPECT_EQ(ValueOf(lines, "Line5"), "error <again> & more");
  EXPECT_EQ(ValueOf(lines, "Lines"), "2;5");

  // The directory may come from the registry.
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", "LogDir", run_.Folder().Path("logs"));
  CKlTempParser parser(run_.Tree(), run_.Summary());
  ASSERT_TRUE(
      parser.DoScanStrInFile(Command("a.log|*error*| / |HKLM\\SOFTWARE\\Vendor\\App\\LogDir",
                                     "<ScanStrInFile CLASSNAME=\"Log\" KEYBINDINGVALUE=\"k\"/>")));
  const QxCimInstance& joined = *parser.GetDocument().GetInstances()[0];
  EXPECT_EQ(joined.keyValue, "k");
  EXPECT_EQ(PropertyNames(joined), (std::vector<QxStr>{"Lines", "Text"}));
  EXPECT_EQ(ValueOf(joined, "Text"), "an error here / error <again> & more");

  // A pattern has to allow for the line end.
  EXPECT_FALSE(parser.DoScanStrInFile(Command(path + "|an error here", command)));
  EXPECT_FALSE(parser.DoScanStrInFile(Command(path + ".missing|*", command)));
  EXPECT_EQ(parser.GetDocument().GetInstanceCount(), 1);
}

// A log may hold millions of matching lines; what one scan keeps of them is bounded, by lines and
// by bytes, and the report says where it stopped.
TEST_F(FileCommands, ScanStrInFileKeepsABoundedPartOfTheMatchingLines) {
  const auto lines = [](int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line + "\r\n";
    return text;
  };
  const std::string long_line(4000, 'e');
  const struct {
    const char* name;
    std::string text;
    const char* separator;
    int kept;
  } cases[] = {
      {"lines", lines(10'005, "e"), "", 10'000},
      // 1,048 of these lines fill 4 MiB but for a little.
      {"bytes", lines(1'100, long_line), "-", 1'048},
  };
  for (const auto& c : cases) {
    const std::string path = std::string(run_.Folder().Write("big.log", "first\r\n" + c.text));
    CKlTempParser parser(run_.Tree(), run_.Summary());
    ASSERT_TRUE(parser.DoScanStrInFile(
        Command(path + "|e*|" + c.separator, "<ScanStrInFile CLASSNAME=\"Log\"/>")))
        << c.name;
    const QxCimInstance& found = *parser.GetDocument().GetInstances()[0];
    const QxCimProperty& numbers = *found.FindProperty("Lines");
    const std::string_view numbers_text = numbers.value.View();
    EXPECT_EQ(numbers_text.substr(numbers_text.rfind(';') + 1), std::to_string(c.kept + 1))
        << c.name;
    EXPECT_EQ(numbers.valueAttributes.at("ErrorNo"), "234") << c.name;
    EXPECT_THAT(
        numbers.valueAttributes.at("ErrorMessage").View(),
        testing::StartsWith(QxStr::Format("The scan stopped at line %d:", c.kept + 2).View()))
        << c.name;
    if (*c.separator) {
      EXPECT_EQ(ValueOf(found, "Text").GetLength(), c.kept * long_line.size() + c.kept - 1)
          << c.name;
    } else {
      EXPECT_EQ(found.properties.size(), static_cast<std::size_t>(c.kept + 1)) << c.name;
      EXPECT_EQ(ValueOf(found, QxStr::Format("Line%d", c.kept + 1).c_str()), "e") << c.name;
    }
  }
}

TEST_F(FileCommands, ScanFileReportsTheFilesThatMatchUnderADirectory) {
  run_.Folder().Write("data\\a.dll", "a");
  run_.Folder().Write("data\\sub\\b.OCX", "bb");
  run_.Folder().Write("data\\c.txt", "c");
  const std::string data = std::string(run_.Folder().Path("data"));

  CKlTempParser parser(run_.Tree(), run_.Summary());
  ASSERT_TRUE(parser.DoScanFile(
      Command("", "<ScanFile CLASSNAME=\"F\"><File FileName=\"*.dll,*.ocx\" FilePath=\"" + data +
                      "\" Upload=\"TRUE\"/><File FileName=\"\" FilePath=\"" + data +
                      "\"/><File FileName=\"*.txt\" FilePath=\"%NoSuchDir%\"/></ScanFile>")));
  const QxIssueDocument& issue = parser.GetDocument();
  EXPECT_EQ(Keys(issue), (std::set<QxStr, iTCHAR_less>{"a.dll", "b.OCX"}));
  ASSERT_EQ(issue.GetInstanceCount(), 2);
  const QxCimInstance& library = *issue.FindInstance("F", "a.dll");
  EXPECT_EQ(library.keyName, "Filename");
  EXPECT_EQ(library.properties.size(), 10u);
  EXPECT_EQ(ValueOf(library, "FilePath"), run_.Folder().Path("data\\"));
  EXPECT_EQ(ValueOf(library, "FileSize"), "1");
  EXPECT_EQ(ValueOf(library, "FileVersion"), "0.0.0.0");
  EXPECT_EQ(library.FindProperty("FileModifiedTime")->type, "DateTime");
  EXPECT_EQ(parser.GetFilesToPack().size(), 2u);

  // "%DirContent%" is the product's folder "data".
  CKlTempParser masked(run_.Tree(), run_.Summary());
  ASSERT_TRUE(masked.DoScanFile(
      Command("",
              "<ScanFile CLASSNAME=\"F\"><File FileName=\"a.dll\" FilePath=\"%DirContent%\" "
              "PropMask=\"3\"/><File FileName=\"c.txt\" FilePath=\"" +
                  data + "\" PropMask=\"0\"/></ScanFile>")));
  ASSERT_EQ(masked.GetDocument().GetInstanceCount(), 2);
  EXPECT_EQ(PropertyNames(*masked.GetDocument().GetInstances()[0]),
            (std::vector<QxStr>{"Filename", "FilePath"}));
  EXPECT_TRUE(masked.GetDocument().GetInstances()[1]->properties.empty());
  EXPECT_TRUE(masked.GetFilesToPack().empty());
}

TEST_F(FileCommands, ScanFileAndScanAllExeSearchEveryDriveOfTheTree) {
  drive_.Write("Tools\\x.EXE", "MZ");
  drive_.Write("Tools\\y.cmd", "echo");
  drive_.Write("notes.txt", "n");
  // Through the engine's own run, so that the report and the marked files are written.
  const auto report = RunScript("",
                                "<ScanFile CLASSNAME=\"F\"><F FileName=\"*.txt\" FilePath=\"*\" "
                                "Upload=\"true\"/></ScanFile><ScanAllExe CLASSNAME=\"E\"/>");
  ASSERT_TRUE(report);
  const QxIssueDocument& issue = *report;
  ASSERT_EQ(issue.GetInstanceCount(), 2);
  EXPECT_EQ(issue.GetInstances()[0]->keyValue, "notes.txt");
  EXPECT_TRUE(run_.Folder().Has("issue_files.cab"));
  const QxCimInstance& program = *issue.GetInstances()[1];
  EXPECT_EQ(program.keyName, "ExeFilename");
  EXPECT_EQ(ValueOf(program, "ExeFilename"), "x.EXE");
  EXPECT_EQ(ValueOf(program, "ExeDir"), drive_.Path("Tools\\"));
  EXPECT_EQ(PropertyNames(program),
            (std::vector<QxStr>{"CompanyName", "ExeDir", "ExeFilename", "FileDescription",
                                "FileVersion", "ProductName", "ProductVersion"}));
}

TEST_F(FileCommands, FilePropReportsOneNamedFile) {
  const QxStr large = run_.Folder().Path("App\\large.bin");
  run_.Folder().Write("App\\small.txt", "12345");
  MakeLargeFile(large, kLargeFileSize);
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", "InstallDir",
               run_.Folder().Path("App\\"));
  run_.Folder().Write("data\\content.txt", "c");
  run_.Folder().Write("data\\sub\\inner.txt", "i");

  CKlTempParser parser(run_.Tree(), run_.Summary());
  ASSERT_TRUE(parser.DoFileProp(
      Command("",
              "<FileProp CLASSNAME=\"P\">"
              "<F FileName=\"large.bin\" FilePath=\"ignored\" "
              "RegMapPath=\"HKLM\\SOFTWARE\\Vendor\\App\\InstallDir\" Upload=\"true\"/>"
              "<F FileName=\"small.txt\" FilePath=\"x\" "
              "RegMapPath=\"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App\\InstallDir\"/>"
              "<F FileName=\"content.txt\" FilePath=\"%dircontent%\"/>"
              "<F FileName=\"inner.txt\" FilePath=\"%DirContent%sub\"/>"
              "<F FileName=\"inner.txt\" FilePath=\"%DirContent%\\sub\"/>"
              "<F FileName=\"missing.txt\" FilePath=\"%DirContent%\"/>"
              "<F FileName=\"content.txt\" FilePath=\"\"/></FileProp>")));
  const QxIssueDocument& issue = parser.GetDocument();
  ASSERT_EQ(issue.GetInstanceCount(), 4);
  const QxCimInstance& file = *issue.GetInstances()[0];
  EXPECT_EQ(file.keyValue, "large.bin");
  EXPECT_EQ(file.properties.size(), 10u);
  EXPECT_EQ(ValueOf(file, "FileSize"), "5368709120");
  EXPECT_EQ(ValueOf(file, "FilePath"), run_.Folder().Path("App\\"));
  EXPECT_EQ(parser.GetFilesToPack(), std::vector<QxStr>{large});
  EXPECT_EQ(issue.GetInstances()[1]->keyValue, "content.txt");
  // The folder's own backslash stands between it and what follows, and only one is kept.
  for (const int i : {2, 3}) {
    EXPECT_EQ(ValueOf(*issue.GetInstances()[i], "FilePath"), run_.Folder().Path("data\\sub\\"));
  }
}

TEST(FilePaths, RegistryPathNamesADirectoryByShortRootKeyAndValue) {
  TestContext context;
  TestRegistry registry;
  SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", "InstallDir", "D:\\App\\");
  EXPECT_EQ(QxQueryRegistryPath("HKLM\\SOFTWARE\\Vendor\\App\\InstallDir"), "D:\\App\\");
  EXPECT_EQ(QxQueryRegistryPath("hklm\\SOFTWARE\\Vendor\\App\\InstallDir"), "D:\\App\\");
  EXPECT_FALSE(QxQueryRegistryPath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\App\\InstallDir"));
  EXPECT_FALSE(QxQueryRegistryPath("HKLM\\SOFTWARE\\Vendor\\App\\Missing"));
  EXPECT_FALSE(QxQueryRegistryPath("HKLM\\InstallDir"));
  EXPECT_FALSE(QxQueryRegistryPath("HKLM"));
}

}  // namespace
