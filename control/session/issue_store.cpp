#include "control/session/issue_store.h"

#include "cross/util/base/win32.h"

#include <chrono>

#include "collect/template/temp_parser.h"
#include "cross/util/archive/archive.h"
#include "cross/util/archive/archive_output.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/files/replacement_file.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"

namespace {

constexpr std::string_view kNotInIssueId = "\\/:*?";

// Longer than any write of a report or a cabinet takes, so that only what an ended writer left is
// old enough to go.
constexpr std::chrono::hours kLeftoverAge(1);

}  // namespace

std::optional<QxStr> IssueStore::GetIssuePath(const QxStr& id, const char* extension) const {
  if (id.View().find_first_of(kNotInIssueId) != std::string_view::npos) {
    QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, id);
    return std::nullopt;
  }
  return QxStr::Format("%s%s%s", GetIssueDirectory().c_str(), id.c_str(), extension);
}

void IssueStore::SetDataDirectory(QxStr directory) {
  data_directory_ = std::move(directory);
  if (!data_directory_.IsEmpty()) RemoveLeftoversBeside(data_directory_);
}

QxStr IssueStore::GetIssueDirectory() const {
  return data_directory_.IsEmpty() ? QwGetTempRoot() : data_directory_;
}

std::optional<QxStr> IssueStore::GetIssueXmlPath(const QxStr& id) const {
  return GetIssuePath(id, ".xml");
}

std::optional<QxStr> IssueStore::GetIssueCabPath(const QxStr& id) const {
  return GetIssuePath(id, ".cab");
}

QxStr IssueStore::GetCabinetOf(const QxStr& issue_path) {
  return QxStr(QwPathWithoutExtension(issue_path)) + ".cab";
}

bool IssueStore::EnsureIssueXml(const QxStr& path) {
  if (QxFileExists(path)) return true;
  const QxStr cabinet = GetCabinetOf(path);
  if (!QxFileExists(cabinet)) return false;
  // Claimed first, so that no control packs the file away while this one unpacks it.
  std::optional<ReportClaim> claim = ReportClaim::Take(path);
  if (!claim) return false;
  RemoveLeftoversBeside(path);
  ReplacementFile unpacked(path);
  if (!unpacked || QxArchiveExpand(cabinet, unpacked.GetPath(), true) == 0) return false;
  // Another control that unpacked it meanwhile may have changed it since: its file stays, and it
  // is that control's to pack.
  if (!unpacked.CommitIfAbsent()) return QxFileExists(path);
  pending_.try_emplace(path, std::move(*claim));
  return true;
}

bool IssueStore::AddPending(const QxStr& path) {
  if (IsPending(path)) return true;
  std::optional<ReportClaim> claim = ReportClaim::Take(path);
  if (!claim) return false;
  pending_.try_emplace(path, std::move(*claim));
  return true;
}

void IssueStore::PackPendingIssues() {
  for (auto& [path, claim] : pending_) {
    // A file that is gone left its last state in the cabinet.
    if (!QxFileExists(path)) continue;
    const auto pack = [&path] {
      RemoveLeftoversBeside(path);
      return QxCabCompressFile(path, GetCabinetOf(path), true) != 0;
    };
    // Alone, this control packs the file and deletes it before any other can change it: the
    // cabinet is in place by then, so the XML is no longer the only copy. Beside other controls,
    // the cabinet still takes what this one wrote, and the file stays for them.
    if (!claim.End([&] {
          if (pack()) DeleteFileA(path.c_str());
        })) {
      pack();
    }
  }
  pending_.clear();
}

bool IssueStore::DeleteIssueFiles(const QxStr& id) {
  const std::optional<QxStr> path = GetIssueXmlPath(id);
  if (!path) return true;
  // Nothing is left to pack, and the claim goes with its lock.
  pending_.erase(*path);
  DeleteFileA(GetCabinetOf(*path).c_str());
  DeleteFileA(path->c_str());
  // The machine's files that the template marked belong to the issue too.
  DeleteFileA(QxMarkedFilesCabinet(*path).c_str());
  return true;
}

void IssueStore::RemoveLeftoversBeside(const QxStr& path) {
  const QxStr folder(QwSplitFileName(path).folder);
  for (const char* prefix : {kReplacementFilePrefix, kArchiveOutputPrefix}) {
    QwRemoveStaleReplacementFiles(folder, prefix, kLeftoverAge);
  }
}
