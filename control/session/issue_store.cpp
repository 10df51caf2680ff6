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

std::optional<FILETIME> LastWriteTime(const QxStr& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return data.ftLastWriteTime;
}

// An issue file newer than its cabinet holds what a control wrote and had no time to pack.
bool IsNewerThanItsCabinet(const QxStr& path) {
  const std::optional<FILETIME> file = LastWriteTime(path);
  const std::optional<FILETIME> cabinet = LastWriteTime(IssueStore::GetCabinetOf(path));
  return file && cabinet && CompareFileTime(&*file, &*cabinet) > 0;
}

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
  if (QxFileExists(path)) {
    // Left so by a control that was ended before it packed the file again, which this one does.
    if (IsNewerThanItsCabinet(path)) pending_.Add(path);
    return true;
  }
  const QxStr cabinet = GetCabinetOf(path);
  if (!QxFileExists(cabinet)) return false;
  RemoveLeftoversBeside(path);
  const bool expanded = QxArchiveExpand(cabinet, path, true) != 0;
  pending_.Add(path);
  return expanded;
}

void IssueStore::PackPendingIssues() {
  for (const QxStr& path : pending_) {
    if (!EnsureIssueXml(path)) continue;
    RemoveLeftoversBeside(path);
    // The cabinet is in place by now, so the XML is no longer the only copy.
    if (QxCabCompressFile(path, GetCabinetOf(path), true) != 0) DeleteFileA(path.c_str());
  }
}

bool IssueStore::DeleteIssueFiles(const QxStr& id) const {
  const std::optional<QxStr> path = GetIssueXmlPath(id);
  if (!path) return true;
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
