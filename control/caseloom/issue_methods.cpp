// The control's simple properties: the issue files, the current issue, the server and the data
// directory, and where the data specification comes from.
#include "control/caseloom/qx_caseloom.h"
#include "cross/util/config/context.h"
#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/location/file_object.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/startup/bootstrap.h"

namespace {

constexpr char kAgentSection[] = "Qor Agent";
constexpr char kCurrentIssue[] = "currentIssue";
constexpr char kIssueDir[] = "DirIssue";
constexpr std::string_view kFileScheme = "file://";

QxStr ReadCurrentIssue() {
  QxStr path;
  QwGetUserSettingsString(kAgentSection, kCurrentIssue, path);
  return path;
}

// Blanks trimmed, forward slashes turned back, and one trailing backslash.
QxStr NormalizeDirectory(std::string_view directory) {
  return QwPathAddBackslash(QwPathToBackslashes(QwStrTrim(directory)));
}

}  // namespace

std::optional<QxStr> QxCaseloom::FindIssueFile(const QxStr& id) {
  std::optional<QxStr> path = issues_.GetIssueXmlPath(id);
  if (!path || !issues_.EnsureIssueXml(*path)) return std::nullopt;
  return path;
}

STDMETHODIMP QxCaseloom::GetIssueFile(BSTR issue_id, BSTR* file_path) {
  return Call({issue_id}, file_path, [&](const Args& args) {
    if (args[0].IsEmpty()) {
      QxRaiseMessage(IDS_NO_ISSUE_ID);
      return ReturnText(file_path, "");
    }
    return ReturnText(file_path, FindIssueFile(args[0]).value_or(""));
  });
}

// Issue histories are kept by the agent, not here.
STDMETHODIMP QxCaseloom::GetHistoryFile(BSTR* file_path) {
  if (!IsSiteAllowed()) return E_ACCESSDENIED;
  if (file_path) *file_path = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP QxCaseloom::GetCurrentIssue(BSTR* issue_id) {
  return Call({}, issue_id, [&](const Args&) {
    const QxStr current = ReadCurrentIssue();
    const FileNameParts parts = QwSplitFileName(current);
    // Only an issue of this control's own directory counts, under whatever spelling the agent
    // stored it.
    if (current.IsEmpty() || !QwIsSameFile(QxStr(parts.folder), issues_.GetIssueDirectory()) ||
        !issues_.EnsureIssueXml(current)) {
      return ReturnText(issue_id, "");
    }
    return ReturnText(issue_id, parts.base);
  });
}

STDMETHODIMP QxCaseloom::SetCurrentIssue(BSTR issue_id) {
  return Call({issue_id}, [&](const Args& args) {
    std::optional<QxStr> path = args[0].IsEmpty() ? QxStr() : issues_.GetIssueXmlPath(args[0]);
    if (path) QwSetUserSettingsString(kAgentSection, kCurrentIssue, *path);
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::DeleteXMLIssueId(BSTR issue_id) {
  return Call({issue_id}, [&](const Args& args) {
    const QxStr current = ReadCurrentIssue();
    if (!current.IsEmpty()) {
      const std::optional<QxStr> path = FindIssueFile(args[0]);
      if (path && QwIsSameFile(*path, current)) {
        QwSetUserSettingsString(kAgentSection, kCurrentIssue, "");
      }
    }
    issues_.DeleteIssueFiles(args[0]);
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::GetCurrentServer(BSTR* server) {
  return Call({}, server, [&](const Args&) {
    if (current_server_.IsEmpty()) current_server_ = ZkcGetContextValue("QorServer");
    return ReturnText(server, current_server_);
  });
}

STDMETHODIMP QxCaseloom::SetCurrentServer(BSTR server) {
  if (!IsSiteAllowed()) return E_ACCESSDENIED;
  if (SysStringLen(server) == 0) return E_FAIL;
  return CallChanging({{server, kMaxPathArgumentLength}}, [&](const Args& args) {
    SwitchServer(QwPathAddBackslash(QwPathToBackslashes(args[0])));
    return S_OK;
  });
}

bool QxCaseloom::SwitchServer(const QxStr& server) {
  const QxStr root(QwStrTrim(server));
  if (root.IsEmpty()) return false;
  current_server_ = root;
  if (!ZkcInitContext({}, current_server_, {}, true)) {
    QxRaiseError(kErrSetServer, QwWithoutUrlUserInfo(current_server_));
    return false;
  }
  QxStr directory;
  QwGetDir(kIssueDir, directory, true);
  issues_.SetDataDirectory(NormalizeDirectory(directory));
  spec_files_.Locate(current_server_);
  return true;
}

STDMETHODIMP QxCaseloom::GetDataDirectory(BSTR* directory) {
  return Call({}, directory,
              [&](const Args&) { return ReturnText(directory, issues_.GetDataDirectory()); });
}

STDMETHODIMP QxCaseloom::SetDataDirectory(BSTR directory) {
  return CallChanging({{directory, kMaxPathArgumentLength}}, [&](const Args& args) {
    QxStr location(QwStrTrim(args[0]));
    if (QwStrStartsWith(location, kFileScheme, Case::kIgnore)) {
      // Blanks after the scheme go too.
      location = QxStr(kFileScheme) + QwStrTrim(location.View().substr(kFileScheme.size()));
    }
    const QxStr path = QxFileObject::PathOfLocation(location);
    issues_.SetDataDirectory(QwPathAddBackslash(QwExpandDirMacros(path).value_or(path)));
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::SetDataSpecFile(BSTR file_spec) {
  return CallChanging({{file_spec, kMaxSpecFileArgumentLength}}, [&](const Args& args) {
    spec_files_.SetTemplate(args[0]);
    spec_files_.Locate(current_server_);
    return S_OK;
  });
}

std::optional<QxStr> QxCaseloom::GetLocalView() {
  spec_files_.Locate(current_server_);
  if (!spec_files_.Prepare(SpecFiles::kViewSpec)) return std::nullopt;
  return spec_files_.GetLocalView();
}
