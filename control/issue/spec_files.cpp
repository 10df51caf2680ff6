#include "control/issue/spec_files.h"

#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/dir_macros.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/xml/xml_tree.h"

namespace {

constexpr char kTemplateName[] = "default.xml";
constexpr char kViewSpecName[] = "dfltview.xml";
constexpr char kContentDir[] = "DirContent";
constexpr char kTemporaryPrefix[] = "kl";

}  // namespace

void SpecFiles::SetTemplate(const QxStr& source) {
  const QxStr path = QwPathToBackslashes(source);
  if (path == QwPathToBackslashes(template_path_)) return;
  // The copy of the last source goes once the new source has what it needs.
  const std::unique_ptr<QwTempFile> last_copy = std::move(copy_);
  template_path_ = QwExpandDirMacros(path).value_or(path);
  if (template_path_.IsEmpty()) {
    view_path_.Empty();
    local_view_.Empty();
    return;
  }
  // A scheme that no location serves leaves nothing to read; the reason is on the error list.
  const QxUncObjectPtr location(template_path_);
  if (!location) {
    local_template_.Empty();
    return;
  }
  if (location->IsLocal()) {
    local_template_ = template_path_;
    return;
  }
  // Made while the last copy is still there, so that it can't be given the same name.
  copy_ = std::make_unique<QwTempFile>(kTemporaryPrefix);
  copy_fetched_ = false;
  local_template_ = copy_->GetPath();
}

bool SpecFiles::Locate(QxStr& server) {
  if (server.IsEmpty()) server = ZkcGetContextValue("QorServer");
  if (server.IsEmpty()) return false;
  if (!template_path_.IsEmpty() && !view_path_.IsEmpty()) return true;
  QxStr content;
  QwGetDir(kContentDir, content, false);
  content = QwStrTrimRight(QwStrTrimRight(content, '/'), '\\');
  if (template_path_.IsEmpty()) {
    template_path_ = local_template_ = QxStr::Format("%s\\%s", content.c_str(), kTemplateName);
  }
  if (view_path_.IsEmpty()) {
    view_path_ = local_view_ = QxStr::Format("%s\\%s", content.c_str(), kViewSpecName);
  }
  return true;
}

bool SpecFiles::Prepare(unsigned parts) {
  bool ready = true;
  if ((parts & kTemplate) && !PrepareTemplate()) ready = false;
  if ((parts & kViewSpec) && (view_path_.IsEmpty() || local_view_.IsEmpty())) ready = false;
  return ready;
}

// Once a template is named, each failure says which template and what it met.
bool SpecFiles::PrepareTemplate() {
  if (template_path_.IsEmpty()) return false;
  const ErrorMark mark;
  const QxUncObjectPtr location(template_path_);
  if (!location || local_template_.IsEmpty()) {
    // Why no location could be made goes into the text that names the template.
    const std::optional<QxErr> why = mark.HasNewErrors() ? QxGetLastError() : std::nullopt;
    mark.DiscardNewErrors();
    QxRaiseMessage(IDS_TEMPLATE_NOT_FETCHED, template_path_, why ? why->text : QxStr());
    return false;
  }
  // A local template is read where it is; one from the network only from a copy that arrived.
  if (!location->IsLocal()) {
    const bool fetched = copy_fetched_ ? location->GetFileIfNewer(local_template_) != Fetch::kFailed
                                       : location->GetLocalFile(local_template_);
    if (!fetched) {
      QxRaiseMessage(IDS_TEMPLATE_NOT_FETCHED, template_path_, location->GetFailureText());
      return false;
    }
    copy_fetched_ = true;
  }
  if (!QxFileExists(local_template_)) {
    QxRaiseMessage(IDS_TEMPLATE_NOT_FETCHED, template_path_,
                   QxDescribeSystemError(ERROR_FILE_NOT_FOUND));
    return false;
  }
  return CheckTemplateFile(local_template_);
}

std::optional<QxStr> SpecFiles::GetLocalView() const {
  if (view_path_.IsEmpty() || local_view_.IsEmpty()) return std::nullopt;
  return local_view_;
}

bool SpecFiles::CheckTemplateFile(const QxStr& path) const {
  QwXMLTree tree;
  if (tree.LoadFile(path, XmlTrim::kYes, IfMissing::kFail)) return true;
  QxRaiseMessage(IDS_INVALID_TEMPLATE, QwWithoutUrlUserInfo(template_path_),
                 tree.GetErrorReport().value_or(""));
  return false;
}
