// A page's edit of a report through the registered DLL, read back by a parser that owes nothing to
// ours.
#include <cstdio>

#include "cross/util/archive/archive.h"
#include "report/issue_file_writer.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/unix_command.h"

namespace {

constexpr char kEditAnswers[] =
    "sections Printers,Secret\r\n"
    "driver &lt;b&gt;\r\n"
    "updated 1\r\n"
    "set True\r\n"
    "ok\r\n";

void WriteReport(const QxStr& path) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Printers", "P1", {{"Driver", "<b>"}}));
  document.AddInstance(MakeInstance("Secret", "S1", {{"Password", "hunter2"}}));
  ASSERT_TRUE(QxWriteIssueFile(path, document));
}

// Python's parser on the report, with the expectations of check_report.py.
void ExpectReport(const TestFolder& folder, const QxStr& name) {
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  EXPECT_EQ(RunUnixCommand(folder.Path(), "python3 '" + checker + "' " + name.c_str() +
                                              " +Printers -Secret 'Printers/P1/Port=USB & <1>'"),
            0);
}

class Edit : public testing::Test {
 protected:
  const RegisteredDll dll_;
  const TestFolder folder_;
};

TEST_F(Edit, ChangesAReportAndLeavesItWellFormed) {
  const QxStr path = folder_.Path("issue.xml");
  WriteReport(path);
  const ChildResult edit =
      RunScript("tests\\e2e\\scripts\\edit_report.vbs", QxStr("\"") + path + '"');
  EXPECT_EQ(edit.output, kEditAnswers);
  ExpectReport(folder_, "issue.xml");
}

TEST_F(Edit, ChangesAReportKeptAsACabinetAndKeepsItSo) {
  const QxStr path = folder_.Path("kept.xml");
  WriteReport(path);
  ASSERT_EQ(QxCabCompressFile(path, folder_.Path("kept.cab"), true), 1);
  ASSERT_TRUE(DeleteFileA(path.c_str()));

  const ChildResult edit =
      RunScript("tests\\e2e\\scripts\\edit_report.vbs", QxStr("\"") + path + '"');
  EXPECT_EQ(edit.output, kEditAnswers);
  // The control packed the report again when the script let it go.
  EXPECT_FALSE(folder_.Has("kept.xml"));
  ASSERT_EQ(RunUnixCommand(folder_.Path(), "cabextract -q -d out kept.cab"), 0);
  ExpectReport(folder_, "out/kept.xml");
}

// A read of a console, a serial port or a pipe may wait for ever: a name of one is refused at once,
// as a report to edit and as a template.
TEST_F(Edit, RefusesADeviceAtOnce) {
  for (const char* device : {"COM1", "NUL", "\\\\.\\COM1"}) {
    const ULONGLONG start = GetTickCount64();
    const ChildResult open =
        RunScript("tests\\e2e\\scripts\\open_file.vbs", QxStr::Format("\"%s\"", device));
    EXPECT_EQ(open.output.substr(0, 8), "failed: ") << device << ": " << open.output;
    const ChildResult report =
        RunScript("tests\\e2e\\scripts\\new_issue.vbs",
                  QxStr::Format("\"%s\" \"%s\"", device,
                                folder_.Path().Slice(0, folder_.Path().GetLength() - 1).c_str()));
    EXPECT_EQ(report.exit_code, 1u) << device << ": " << report.output;
    EXPECT_EQ(report.output.substr(0, 8), "failed: ") << device << ": " << report.output;
    EXPECT_LT(GetTickCount64() - start, 20'000u) << device;
  }
}

// A report kept as a bzip2 archive of a few hundred bytes that would unpack to a gigabyte is
// refused, and leaves nothing in the folder; a report of its size unpacks.
TEST_F(Edit, RefusesAReportThatUnpacksBeyondTheBound) {
  WriteReport(folder_.Path("kept.xml"));
  ASSERT_EQ(RunUnixCommand(folder_.Path(),
                           "head -c 1G /dev/zero | bzip2 -c >bomb.cab && "
                           "bzip2 -c kept.xml >kept.cab && rm kept.xml"),
            0);
  const QxStr data = folder_.Path().Slice(0, folder_.Path().GetLength() - 1);
  const ULONGLONG start = GetTickCount64();
  const ChildResult bomb =
      RunScript("tests\\e2e\\scripts\\issue_file.vbs", QxStr::Format("\"%s\" bomb", data.c_str()));
  std::printf("refused in %llu ms\n", GetTickCount64() - start);
  EXPECT_EQ(bomb.output.substr(0, 3), "[]\r") << bomb.output;
  EXPECT_NE(bomb.output.find("unpacks to more than 256 MB"), std::string::npos) << bomb.output;
  const ChildResult kept =
      RunScript("tests\\e2e\\scripts\\issue_file.vbs", QxStr::Format("\"%s\" kept", data.c_str()));
  EXPECT_EQ(kept.output, "[" + std::string(folder_.Path("kept.xml").c_str()) + "]\r\n\r\n");
  EXPECT_THAT(folder_.List(), testing::ElementsAre("bomb.cab", "kept.cab"));
}

}  // namespace
