#include "control/session/edit_session.h"

#include "cross/util/diagnostics/errors.h"
#include "cross/util/net/host_names.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/text/string_util.h"
#include "report/issue_file_reader.h"
#include "report/issue_file_writer.h"
#include "report/view_spec.h"

namespace {

constexpr char kBindingSuffix[] = "_Binding";
constexpr char kStringType[] = "string";

}  // namespace

void XmlEditSession::Start(const QxStr& path, const std::optional<QxStr>& local_view) {
  // Held while the file is read, so that no other control packs it away meanwhile.
  const std::optional<ReportClaim> claim = ReportClaim::Take(path);
  if (!claim) return;
  if (!store_.EnsureIssueXml(path)) {
    QxRaiseMessage(IDS_OPEN_FILE_FAILED, path);
    return;
  }
  auto document = std::make_unique<QxIssueDocument>();
  QxStr error;
  // A view specification that can't be read only leaves the display names to their fallbacks.
  if (local_view) QxReadViewSpec(*local_view, *document, error);
  const bool read = QxReadIssueFile(path, *document, error) == kIssueReadOk;
  if (!read) QxRaiseMessage(IDS_PARSE_FILE_FAILED, path, error);
  document_ = read ? std::move(document) : nullptr;
  open_ = read;
  modified_ = false;
}

bool XmlEditSession::End() {
  const bool saved = Save();
  // A write that failed left the report as it was, and the changes stay for another try; a report
  // whose file and cabinet are gone has nothing left to write to.
  if (!saved &&
      (QxFileExists(document_->path) || QxFileExists(IssueStore::GetCabinetOf(document_->path)))) {
    return false;
  }
  Discard();
  return saved;
}

bool XmlEditSession::Save() {
  if (!document_ || !modified_) return true;
  const QxStr& path = document_->path;
  // Held from before the file is found until it is written, so that no other control packs it
  // away meanwhile.
  const std::optional<ReportClaim> claim = ReportClaim::Take(path);
  if (!claim) return false;
  if (!store_.EnsureIssueXml(path)) {
    QxRaiseMessage(IDS_OPEN_FILE_FAILED, path);
    return false;
  }
  IssueStore::RemoveLeftoversBeside(path);
  // The writer records why it failed.
  if (!QxWriteIssueFile(path, *document_)) return false;
  modified_ = false;
  // A report kept as its cabinet is packed again by the control that wrote it, when it goes; the
  // claim above keeps any other from having the report to itself, so this one is had at once. A
  // file without a cabinet stays as it is.
  if (QxFileExists(IssueStore::GetCabinetOf(path))) store_.AddPending(path);
  return true;
}

void XmlEditSession::Discard() {
  document_.reset();
  open_ = false;
  modified_ = false;
}

const QxIssueDocument* XmlEditSession::RequireDocument() const {
  if (!open_ || !document_) {
    QxRaiseMessage(IDS_IO_NOT_STARTED);
    return nullptr;
  }
  return document_.get();
}

std::optional<QxStr> XmlEditSession::GetSections(const QxStr& type) const {
  const QxIssueDocument* document = RequireDocument();
  if (!document) return std::nullopt;
  return QxListInstances(*document, type);
}

std::optional<QxStr> XmlEditSession::GetKeys(const QxStr& section, const QxStr& instance) const {
  const QxIssueDocument* document = RequireDocument();
  if (!document) return std::nullopt;
  const QxCimInstance* found = document->FindInstance(section, instance);
  if (!found) return QxStr();
  std::vector<QxStr> names;
  for (const auto& [name, property] : found->properties) names.push_back(property->name);
  return JoinTexts(names, ",");
}

std::optional<QxStr> XmlEditSession::GetPropertyValue(const QxStr& section, const QxStr& instance,
                                                      const QxStr& key) const {
  const QxIssueDocument* document = RequireDocument();
  if (!document) return std::nullopt;
  QxStr value;
  if (!QxGetInstanceProperty(*document, section, instance, key, value)) {
    QxRaiseMessage(IDS_INSTANCE_NOT_FOUND, instance, section);
    return std::nullopt;
  }
  return value;
}

bool XmlEditSession::UpdateKey(const QxStr& section, const QxStr& instance, const QxStr& key,
                               QxStr value, QxStr type) {
  if (!RequireDocument()) return false;
  modified_ = true;
  if (QxCimInstance* found = document_->FindInstance(section, instance)) {
    if (QxCimProperty* property = found->FindProperty(key)) {
      property->SetValue(std::move(value));
      property->type = std::move(type);
    } else {
      found->AddProperty(std::make_unique<QxCimProperty>(key, std::move(type), std::move(value)));
    }
    return true;
  }
  auto made = std::make_unique<QxCimInstance>();
  QwGetLocalHostFqdn(made->host);
  made->namespaces = {"root", "dorvane"};
  made->className = made->instanceClassName = section;
  made->keyName = section + kBindingSuffix;
  made->keyValue = instance;
  made->AddProperty(std::make_unique<QxCimProperty>(made->keyName, kStringType, instance));
  // A value for the key property itself is dropped: the instance's name stays its key.
  made->AddProperty(std::make_unique<QxCimProperty>(key, std::move(type), std::move(value)));
  document_->AddInstance(std::move(made));
  return true;
}

bool XmlEditSession::DeleteSection(const QxStr& section) {
  if (!RequireDocument()) return false;
  if (document_->RemoveClass(section) > 0) modified_ = true;
  return true;
}

bool XmlEditSession::DeleteInstance(const QxStr& section, const QxStr& instance) {
  if (!RequireDocument()) return false;
  const QxCimInstance* found = document_->FindInstance(section, instance);
  if (!found || !document_->RemoveInstance(*found)) return false;
  modified_ = true;
  return true;
}

bool XmlEditSession::DeleteKey(const QxStr& section, const QxStr& instance, const QxStr& key) {
  if (!RequireDocument()) return false;
  QxCimInstance* found = document_->FindInstance(section, instance);
  if (!found || !found->RemoveProperty(key)) return false;
  modified_ = true;
  return true;
}

std::optional<QxStr> XmlEditSession::GetSectionAttrValue(const QxStr& section,
                                                         const QxStr& name) const {
  const QxIssueDocument* document = RequireDocument();
  if (!document) return std::nullopt;
  for (const QxCimInstance* instance : document->GetClassInstances(section)) {
    if (name.CompareNoCase("HOSTNAME") == 0) return instance->host;
    if (name.CompareNoCase("NAMESPACE") == 0) return JoinTexts(instance->namespaces, "//");
  }
  return QxStr();
}

QxStr* XmlEditSession::FindUploadAttribute(const QxStr& name) const {
  const struct {
    const char* name;
    QxStr QxIssueDocument::*field;
  } kAttributes[] = {
      {"PRODUCTID", &QxIssueDocument::productId},
      {"PRODUCTNAME", &QxIssueDocument::productName},
      {"USERNAME", &QxIssueDocument::userName},
      {"PROBLEMDESCRIPTION", &QxIssueDocument::problemDescription},
      {"SEVERITY", &QxIssueDocument::severity},
  };
  for (const auto& attribute : kAttributes) {
    if (name.CompareNoCase(attribute.name) == 0) return &(document_.get()->*attribute.field);
  }
  QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, name);
  return nullptr;
}

std::optional<QxStr> XmlEditSession::GetUploadAttribute(const QxStr& name) const {
  if (!RequireDocument()) return std::nullopt;
  const QxStr* field = FindUploadAttribute(name);
  return field ? std::optional<QxStr>(*field) : std::nullopt;
}

bool XmlEditSession::SetUploadAttribute(const QxStr& name, QxStr value) {
  if (!RequireDocument()) return false;
  QxStr* field = FindUploadAttribute(name);
  if (!field) return false;
  *field = std::move(value);
  modified_ = true;
  return true;
}
