/*
 * Runs submit.vbs to its end and splits what it printed into the report's id, the outcome and the
 * failure text, in that order. The first two lose their "\r", while the failure keeps its line
 * ends.
 */
#include "tests/e2e/submit_script.h"

#include <sstream>

#include "tests/support/child_process.h"
#include "tests/support/test.h"

SubmitRun RunSubmit(const TestFolder& folder, const QxStr& server_root) {
  const QxStr issues = folder.Path().Slice(0, folder.Path().GetLength() - 1);
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\submit.vbs",
                QxStr::Format("\"%s\" \"%s\" \"%s\"", SourcePath("examples\\default.xml").c_str(),
                              server_root.c_str(), issues.c_str()));
  EXPECT_EQ(run.exit_code, 0u) << run.output;
  std::istringstream lines(run.output);
  SubmitRun result;
  std::getline(lines, result.id);
  std::getline(lines, result.outcome);
  // With a delimiter that the text doesn't hold, getline takes all that is left, so a message of
  // several lines stays whole.
  std::getline(lines, result.failure, '\0');
  for (std::string* line : {&result.id, &result.outcome}) {
    if (!line->empty() && line->back() == '\r') line->pop_back();
  }
  return result;
}
