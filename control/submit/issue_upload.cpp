#include "control/submit/issue_upload.h"

#include <chrono>

#include "cross/util/archive/archive.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/replacement_file.h"
#include "cross/util/files/tree_removal.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kMethodKey[] = "SOFTWARE\\Vantrell\\User\\qxmirel";
constexpr char kMethodValue[] = "CaseloomUploadMethod";
constexpr char kWebInfo[] = "WebInfo";
constexpr char kPut[] = "PUT";
constexpr char kPost[] = "POST";
constexpr std::size_t kMaxMethodSize = 5;
constexpr std::string_view kCabinetExtension = ".cab";
constexpr REGSAM kMethodAccess = KEY_READ | KEY_WRITE;
constexpr char kScratchPrefix[] = "_kl";
constexpr char kScratchFolderSuffix[] = ".d";
// Longer than any submission takes, so that only what an ended process left is old enough to go.
constexpr std::chrono::hours kLeftoverScratchAge(24);

bool IsMethod(std::string_view method) { return method == kPut || method == kPost; }

// The file's name without its folder and extension.
std::string_view BaseName(std::string_view path) { return QwSplitFileName(path).base; }

bool IsCabinet(std::string_view path) {
  const std::string_view extension = QwSplitFileName(path).extension;
  return EqualsNoCase(extension.substr(0, kCabinetExtension.size()), kCabinetExtension);
}

bool Send(QxUncObject& location, const QxStr& method, const QxStr& cabinet) {
  return method == kPost ? location.PostLocalFile(cabinet) : location.PutLocalFile(cabinet);
}

}  // namespace

QxStr QxGetUploadMethod() {
  QxStr method = ZkcGetSectionValue(kWebInfo, kMethodValue);
  if (IsMethod(method.MakeUpper())) return method;
  method = RegKey::Open(HKEY_LOCAL_MACHINE, kMethodKey, KEY_READ)
               .ReadString(kMethodValue, kMaxMethodSize)
               .value_or("");
  return IsMethod(method.MakeUpper()) ? method : QxStr(kPut);
}

bool QxSetUploadMethod(const QxStr& method) {
  if (!IsMethod(method)) return false;
  return RegKey::Create(HKEY_LOCAL_MACHINE, kMethodKey, kMethodAccess)
             .WriteString(kMethodValue, method) == ERROR_SUCCESS;
}

bool QxSplitCommaList(std::string_view text, QxKVList& list) {
  for (const std::string_view piece : SplitText(text, ',')) {
    const std::string_view item = QwStrTrim(piece);
    if (!item.empty()) list.AddValue(QxStr(item), {});
  }
  return true;
}

bool QxUploadIssue(const QxStr& file, const QxStr& target, UploadAnswer& answer) {
  const ScratchFolder scratch;
  QxStr cabinet = file;
  if (!IsCabinet(file)) {
    cabinet = scratch.GetPath() + QxStr(BaseName(file)) + ".cab";
    if (scratch.GetPath().IsEmpty() || !QxCabCompressFile(file, cabinet, true)) {
      QxRaiseMessage(IDS_ERR_COMPRESS, file);
      return false;
    }
  }
  if (target.IsEmpty()) {
    QxRaiseMessage(IDS_NO_POSTING_PATH);
    return false;
  }
  QxUncObjectPtr location(target + QxStr(BaseName(file)) + ".cab");
  // A target of an unknown protocol has no object, and the factory said why.
  if (!location.Get()) return false;
  location->KeepResponse();
  const QxStr first = QxGetUploadMethod();
  const QxStr second = first == kPost ? kPut : kPost;
  const ErrorMark before_upload;
  QxStr used = first;
  bool sent = Send(*location.Get(), first, cabinet);
  if (!sent) {
    used = second;
    sent = Send(*location.Get(), second, cabinet);
    // What the first attempt recorded doesn't fail an upload that the second made.
    if (sent) before_upload.DiscardNewErrors();
  }
  if (sent) {
    QxSetUploadMethod(used);
  } else {
    QxRaiseMessage(IDS_UPLOAD_FAILED, first);
  }
  answer = {location->GetStatusCode(), location->GetResponseText()};
  return sent;
}

ScratchFolder::ScratchFolder() : marker_(kScratchPrefix) {
  RemoveLeftovers();
  if (marker_.GetPath().IsEmpty()) return;
  const QxStr folder = marker_.GetPath() + kScratchFolderSuffix;
  if (CreateDirectoryA(folder.c_str(), nullptr)) path_ = folder + "\\";
}

ScratchFolder::~ScratchFolder() {
  // A folder that can't go yet keeps its marker, so that a later submission finds it.
  if (!path_.IsEmpty() && !RemoveFolder(path_)) marker_.Keep();
}

void ScratchFolder::RemoveLeftovers() {
  // A process ended while it submitted left its folder, with a copy of the report. Clearing them
  // up is no part of this submission: it records nothing, and skips what it can't remove. The
  // temporary directory may be one that every user writes to, so only what the caller owns goes.
  const QxStr root = QwGetTempRoot();
  if (root.IsEmpty()) return;
  for (const QxStr& marker : QwFindStaleTempFiles(root, kScratchPrefix, kLeftoverScratchAge)) {
    if (RemoveFolder(root + marker + kScratchFolderSuffix)) QwDeleteOwnFile(root + marker);
  }
}

bool ScratchFolder::RemoveFolder(const QxStr& folder) {
  const TreeRemovalResult result = QwRemoveTree(
      folder, {.delete_files = true, .clear_attributes = true, .owner = TreeOwner::kCaller});
  return result.removed || result.error == ERROR_PATH_NOT_FOUND;
}
