// Where a control keeps its issue files: each one beside the cabinet that holds it while no page
// has it open, and the files it unpacked or wrote, which it packs again when it goes.
#pragma once

#include <map>
#include <optional>

#include "control/session/report_claim.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/qx_str.h"

class IssueStore {
 public:
  IssueStore() = default;
  IssueStore(const IssueStore&) = delete;
  IssueStore& operator=(const IssueStore&) = delete;

  // Ends in a backslash; empty stands for the temporary directory.
  const QxStr& GetDataDirectory() const { return data_directory_; }
  // What was left in the directory by a control that was ended while it wrote goes too.
  void SetDataDirectory(QxStr directory);
  // Where the issue files are: the data directory, or the temporary directory.
  QxStr GetIssueDirectory() const;

  // The issue file and cabinet of an id. An id is a name, so one that could lead elsewhere, such
  // as "..\x" or "C:x", is refused with IDS_ERR_INVALID_PARAMETER.
  std::optional<QxStr> GetIssueXmlPath(const QxStr& id) const;
  std::optional<QxStr> GetIssueCabPath(const QxStr& id) const;

  // The cabinet that holds an issue file: its drive, directory and base name, then ".cab".
  static QxStr GetCabinetOf(const QxStr& issue_path);

  // The file is there, or could be unpacked from its cabinet. One that this control unpacked is
  // pending.
  bool EnsureIssueXml(const QxStr& path);
  // For a file that this control wrote, under a claim of its own. The claim stands until the
  // control goes; false, with the reason recorded, when another control had the report to itself
  // for too long.
  bool AddPending(const QxStr& path);
  bool IsPending(const QxStr& path) const { return pending_.contains(path); }

  // Packs every pending file into its cabinet, and deletes the file once the cabinet is whole,
  // unless another control, here or in another process, still claims it.
  void PackPendingIssues();

  // The issue's cabinet and file, and the cabinet of the files its template marked, whichever
  // are there.
  bool DeleteIssueFiles(const QxStr& id);

  // Deletes what a control that was ended while it wrote a report left in the report's folder:
  // the private files of the report's and the cabinet's writers, once nothing has written them
  // for an hour. Reports themselves are never touched.
  static void RemoveLeftoversBeside(const QxStr& path);

 private:
  std::optional<QxStr> GetIssuePath(const QxStr& id, const char* extension) const;

  QxStr data_directory_;
  std::map<QxStr, ReportClaim, iTCHAR_less> pending_;
};
