// Runs a template body through the engine in a folder of the test's own, and reads the issue
// file it wrote.
#pragma once

#include <memory>
#include <string>

#include "collect/template/temp_parser.h"
#include "report/issue_file_reader.h"
#include "tests/support/fact_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

class TemplateRun {
 public:
  explicit TemplateRun(std::unique_ptr<QxSysInfoCollection> tree = MakeFactTree({}))
      : tree_(std::move(tree)) {
    summary_.hostName = "host";
    summary_.userName = "bob";
  }

  // The body goes below an "UPLOADINFO" root.
  bool Run(const std::string& body) {
    folder_.Write("t.xml", "<?xml version=\"1.0\"?><UPLOADINFO>" + body + "</UPLOADINFO>");
    return CKlTempParser::Run(folder_.Path("t.xml"), *tree_, summary_, IssuePath(), errors_);
  }

  // Every instance of the issue file; none when there is none.
  std::unique_ptr<QxIssueDocument> Issue() const {
    if (!folder_.Has("issue.xml")) return nullptr;
    auto document = std::make_unique<QxIssueDocument>();
    QxStr error;
    EXPECT_EQ(QxReadIssueFile(IssuePath(), *document, error), kIssueReadOk) << error.c_str();
    return document;
  }

  QxStr IssuePath() const { return folder_.Path("issue.xml"); }
  const TestFolder& Folder() const { return folder_; }
  const QxStr& Errors() const { return errors_; }
  QxSysInfoCollection& Tree() { return *tree_; }
  const QxIssueSummary& Summary() const { return summary_; }
  QxIssueSummary& Summary() { return summary_; }

 private:
  TestFolder folder_;
  std::unique_ptr<QxSysInfoCollection> tree_;
  QxIssueSummary summary_;
  QxStr errors_;
};

// A property's value, or "(none)".
inline QxStr ValueOf(const QxCimInstance& instance, const char* name) {
  const QxCimProperty* const property = instance.FindProperty(name);
  return property ? property->value : QxStr("(none)");
}
