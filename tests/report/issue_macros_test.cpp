#include "report/issue_macros.h"

#include "report/issue_file_writer.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

std::vector<QxStr> Collect(std::string_view text) {
  QxContextMacro macros;
  EXPECT_TRUE(QxCollectIssueMacros(text, macros));
  std::vector<QxStr> keys;
  for (const auto& [key, value] : macros) keys.push_back(key);
  return keys;
}

TEST(IssueMacros, AreTokensOfThreeParts) {
  EXPECT_TRUE(QxIsIssueMacro("%Os::Main::Version%"));
  EXPECT_TRUE(QxIsIssueMacro("%%Os::*::Version::x%%"));
  EXPECT_FALSE(QxIsIssueMacro("%Os::::Version%"));
  EXPECT_FALSE(QxIsIssueMacro("%Os::Main%"));
  EXPECT_FALSE(QxIsIssueMacro("%%"));
  // Only the first 259 bytes name the parts.
  EXPECT_FALSE(QxIsIssueMacro("%" + std::string(258, 'c') + "::i::p%"));

  QxStr part;
  EXPECT_TRUE(QxGetIssueMacroPart("%Os::Main::Version::x%", 2, part));
  EXPECT_EQ(part, "Version");
  EXPECT_FALSE(QxGetIssueMacroPart("%Os::Main::Version%", 3, part));
}

TEST(IssueMacros, AreCollectedOnceWhateverTheirCase) {
  EXPECT_EQ(Collect("100% sure: %Os::Main::Version% or %os::main::version%%A::b::c%"),
            (std::vector<QxStr>{"%A::b::c%", "%Os::Main::Version%"}));
  // The text between two macros is no macro, however it reads.
  EXPECT_EQ(Collect("%A::b::c% x::y::z %D::e::f%"), (std::vector<QxStr>{"%A::b::c%", "%D::e::f%"}));
  EXPECT_EQ(Collect("50% off, %not a macro%"), std::vector<QxStr>{});
}

TEST(IssueMacros, TakeTheirValuesFromTheReport) {
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Os", "Main", {{"Version", "6.1 SP1"}}));
  document.AddInstance(MakeInstance("Disk", "b,2", {{"Size", "20"}}));
  document.AddInstance(MakeInstance("Disk", "A", {{"Size", "10"}}));
  QxContextMacro macros;
  for (const char* key : {"%Os::main::Version%", "%Os::Main::Build%", "%Os::Other::Version%",
                          "%Disk::?::Size%", "%Disk::*::Size%", "%None::?::Size%"}) {
    macros.AddValue(key, {});
  }
  ASSERT_TRUE(QxResolveIssueMacros(document, macros, false));
  EXPECT_EQ(macros, (QxContextMacro{{"%Os::main::Version%", "6.1 SP1"},
                                    {"%Os::Main::Build%", ""},
                                    {"%Os::Other::Version%", "%Os::Other::Version%"},
                                    {"%Disk::?::Size%", "20"},
                                    {"%Disk::*::Size%", "A,10|b,2,20"},
                                    {"%None::?::Size%", "%None::?::Size%"}}));
  ASSERT_TRUE(QxResolveIssueMacros(document, macros, true));
  EXPECT_EQ(macros.GetValue("%Os::Main::Version%"), "6%2e1%20SP1");
  EXPECT_EQ(macros.GetValue("%Os::Other::Version%"), "%25Os%3a%3aOther%3a%3aVersion%25");
}

TEST(IssueMacros, AreExpandedFromAnIssueFile) {
  const TestFolder folder;
  QxIssueDocument document;
  document.AddInstance(MakeInstance("Os", "Main", {{"Version", "6.1"}}));
  const QxStr path = folder.Path("issue.xml");
  ASSERT_TRUE(QxWriteIssueFile(path, document));

  QxStr out = "stale";
  EXPECT_TRUE(QxExpandIssueMacros(path, "v%OS::MAIN::VERSION% (%os::main::version%)", out, false));
  EXPECT_EQ(out, "v6.1 (6.1)");
  EXPECT_TRUE(QxExpandIssueMacros(path, "no macro at 100%", out, true));
  EXPECT_EQ(out, "");
  EXPECT_TRUE(QxExpandIssueMacros(folder.Path("missing.xml"), "%Os::Main::Version%", out, true));
  EXPECT_EQ(out, "");
  folder.Write("broken.xml", "<UPLOADINFO>");
  EXPECT_TRUE(QxExpandIssueMacros(folder.Path("broken.xml"), "%Os::Main::Version%", out, true));
  EXPECT_EQ(out, "");
}

}  // namespace
