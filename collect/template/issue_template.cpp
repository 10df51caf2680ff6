#include "collect/template/issue_template.h"

#include "collect/template/temp_parser.h"
#include "cross/util/diagnostics/trace.h"

bool QxRunIssueTemplate(const QxStr& template_path, QxSysInfoCollection& tree,
                        const QxStr& issue_path, const QxIssueSummary& summary) {
  QxStr error_text;
  const bool ran = CKlTempParser::Run(template_path, tree, summary, issue_path, error_text);
  if (!error_text.IsEmpty()) {
    // The template's author learns here which of its nodes failed.
    QxTrace::TraceError(kTraceErrors, "Template '%s':\n%s", template_path.c_str(),
                        error_text.c_str());
  }
  return ran;
}
