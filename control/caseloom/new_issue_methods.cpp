// Making a new issue report of this machine from the data-collection template.
#include "collect/sysinfo/summary.h"
#include "collect/sysinfo/sys_info_collection.h"
#include "collect/template/issue_template.h"
#include "control/caseloom/qx_caseloom.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/guid_string.h"
#include "cross/util/paths/path_lookup.h"
#include "report/value_encoder.h"

namespace {

constexpr char kQueuedForPosting[] = "1";
constexpr char kIssueVersion[] = "1.0";

}  // namespace

STDMETHODIMP QxCaseloom::NewIssue(BSTR title, BSTR* issue_id) {
  return CallChanging({title}, issue_id, [&](const Args& args) {
    QxStr id;
    if (!CreateIssue(args[0], kQueuedForPosting, id, std::nullopt)) return E_FAIL;
    return ReturnText(issue_id, id);
  });
}

STDMETHODIMP QxCaseloom::NewIssueEx(BSTR title, BSTR issue_id) {
  return CallChanging({title, issue_id}, [&](const Args& args) {
    QxStr id = args[1];
    return CreateIssue(args[0], kQueuedForPosting, id, std::nullopt) ? S_OK : E_FAIL;
  });
}

bool QxCaseloom::CreateIssue(const QxStr& title, const QxStr& post_to_queue, QxStr& id,
                             const std::optional<QxStr>& file_name) {
  // A control that no page pointed elsewhere takes the template beside the content.
  if (spec_files_.GetLocalTemplate().IsEmpty()) spec_files_.Locate(current_server_);
  if (!spec_files_.Prepare(SpecFiles::kTemplate)) {
    // A template that was named and failed is named by its own error, which heads the list.
    if (!spec_files_.HasTemplate()) QxRaiseMessage(IDS_NO_TEMPLATE);
    return false;
  }
  const QxStr issue_id = id.IsEmpty() ? QwNewGuidString(false) : id;
  const std::optional<QxStr> path =
      issues_.GetIssueXmlPath(file_name && !file_name->IsEmpty() ? *file_name : issue_id);
  if (!path) return false;
  // A report written over the template or the view specification would take its place, and be
  // packed away with it when the control goes.
  for (const std::optional<QxStr>& spec :
       {std::optional<QxStr>(spec_files_.GetLocalTemplate()), GetLocalView()}) {
    if (spec && QwIsSameFile(*path, *spec)) {
      QxRaiseMessage(IDS_REPORT_IS_SPEC_FILE, *path, *spec);
      return false;
    }
  }

  QxMachineConfig machine;
  machine.Collect();
  QxIssueSummary summary;
  QxFillIssueSummary(title, issue_id, machine, summary);
  summary.postToQueue = post_to_queue;
  summary.issueEncoding = QxGetIssueEncoding();
  summary.issueVersion = kIssueVersion;
  // Held while the template writes the file, so that no other control packs it away meanwhile.
  const std::optional<ReportClaim> claim = ReportClaim::Take(*path);
  if (!claim) return false;
  if (!QxRunIssueTemplate(spec_files_.GetLocalTemplate(), machine, *path, summary)) return false;
  id = issue_id;
  issues_.AddPending(*path);
  return true;
}
