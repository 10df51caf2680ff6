// Sending a report to the support server, with only the sections that the user chose.
#include "control/caseloom/qx_caseloom.h"
#include "control/submit/issue_upload.h"
#include "cross/util/archive/archive.h"
#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"

namespace {

constexpr char kPathsSection[] = "Paths";
constexpr char kPostingPath[] = "DirIssue";

// Writes the report at `copy` with only the classes that `sections` names, or all of them when it
// names none. False, with the reason recorded, when the report can't be read or written.
bool FilterSections(const QxStr& copy, std::string_view sections) {
  QxKVList keep;
  QxSplitCommaList(sections, keep);
  if (keep.empty()) return true;
  QxIssueDocument document;
  QxStr error;
  if (QxReadIssueFile(copy, document, error) != kIssueReadOk) {
    QxRaiseMessage(IDS_PARSE_FILE_FAILED, copy, error);
    return false;
  }
  for (const QxStr& name : document.GetClassNames()) {
    if (!keep.contains(name)) document.RemoveClass(name);
  }
  // The writer records why it failed.
  return QxWriteIssueFile(copy, document);
}

}  // namespace

STDMETHODIMP QxCaseloom::SubmitIssue(BSTR issue_id, BSTR sections, VARIANT_BOOL* success) {
  return CallKeepingUpload({{issue_id, kMaxPathArgumentLength}, {sections, kMaxPathArgumentLength}},
                           success, [&](const Args& args) {
                             *success = ToVariantBool(SubmitIssueFile(args[0], args[1]));
                             return S_OK;
                           });
}

STDMETHODIMP QxCaseloom::SubmitIssueEx(BSTR issue_file_path, BSTR target_url,
                                       VARIANT_BOOL* success) {
  return CallKeepingUpload(
      {{issue_file_path, kMaxPathArgumentLength}, {target_url, kMaxPathArgumentLength}}, success,
      [&](const Args& args) {
        // The open session's own file goes with the changes that the page has not saved yet, as
        // SubmitIssue's report does.
        if (session_.IsOpen() && QwIsSameFile(session_.GetDocument()->path, args[0]) &&
            !session_.Save()) {
          *success = VARIANT_FALSE;
          return S_OK;
        }
        UploadAnswer answer;
        const bool sent = QxUploadIssue(args[0], args[1], answer);
        if (!sent) QxRaiseMessage(IDS_SUBMIT_FAILED, args[0], QwWithoutUrlUserInfo(args[1]));
        SaveError({answer.status, answer.response});
        *success = ToVariantBool(sent);
        return S_OK;
      });
}

// The stored report is never changed: the sections are left out of a copy under the same name,
// in a folder of the call's own, and the copy is what goes.
bool QxCaseloom::SubmitIssueFile(const QxStr& id, const QxStr& sections) {
  if (current_server_.IsEmpty()) current_server_ = ZkcGetContextValue("QorServer");
  if (current_server_.IsEmpty()) {
    QxRaiseMessage(IDS_SERVER_NOT_SET);
    return false;
  }
  const QxStr posting_path = ZkcGetSectionValue(kPathsSection, kPostingPath);
  if (posting_path.IsEmpty()) {
    QxRaiseMessage(IDS_NO_POSTING_PATH);
    return false;
  }
  if (id.IsEmpty()) {
    QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, id);
    return false;
  }
  const std::optional<QxStr> path = issues_.GetIssueXmlPath(id);
  if (!path) return false;
  // Held until the copy is made, so that no other control packs the report away meanwhile.
  std::optional<ReportClaim> claim = ReportClaim::Take(*path);
  if (!claim) return false;
  const QxStr cabinet = IssueStore::GetCabinetOf(*path);
  if (!QxFileExists(*path) && !QxFileExists(cabinet)) {
    QxRaiseMessage(IDS_ERR_FILE_NOT_FOUND, id);
    return false;
  }
  // Changes that a page has not saved yet belong to what it sends, whatever spelling of the
  // report's path the page opened it under.
  if (session_.IsOpen() && QwIsSameFile(session_.GetDocument()->path, *path) && !session_.Save()) {
    return false;
  }
  const ScratchFolder scratch;
  const QxStr copy =
      scratch.GetPath() + path->Slice(QwSplitFileName(*path).folder.size(), path->GetLength());
  // A report kept as its cabinet is unpacked straight into the copy: nothing is left beside the
  // cabinet for this control to pack again.
  const bool copied =
      !scratch.GetPath().IsEmpty() &&
      (QxFileExists(*path) ? QwCopyFile(*path, copy) : QxArchiveExpand(cabinet, copy, false) != 0);
  if (!copied) {
    QxRaiseError(kErrCopyFile, *path, copy);
    return false;
  }
  // The upload may take long, and needs the copy alone.
  claim.reset();
  UploadAnswer answer;
  const bool sent = FilterSections(copy, sections) && QxUploadIssue(copy, posting_path, answer);
  if (!sent) QxRaiseMessage(IDS_SUBMIT_FAILED, *path, QwWithoutUrlUserInfo(current_server_));
  SaveError({answer.status, answer.response});
  return sent;
}
