#include "collect/template/temp_parser.h"

#include "collect/sources/script_host.h"
#include "cross/util/archive/archive.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/multibyte.h"
#include "report/issue_file_writer.h"

namespace {

constexpr char kUploadInfo[] = "UPLOADINFO";
constexpr char kDoEncode[] = "DoEncode";
constexpr char kTrue[] = "TRUE";
constexpr char kScriptElement[] = "SCRIPT";
constexpr char kObjectElement[] = "VALUE.OBJECTWITHPATH";
constexpr char kLanguageAttribute[] = "LANG";
constexpr char kCimVersion[] = "2.0";
constexpr char kProductId[] = "Zkc User";
constexpr char kProductName[] = "velquay";
constexpr char kNodeFailedFormat[] =
    "No.%d node under root '%s' in template file '%s' is not in good format. (%s)\n";
constexpr char kUnknownNodeFormat[] = "'%s' is neither a script nor an instance";
constexpr char kMarkedFilesSuffix[] = "_files";
constexpr char kCabinetExtension[] = ".cab";

struct LanguageName {
  std::string_view name;
  QxScriptLanguage language;
};
constexpr LanguageName kLanguages[] = {
    {"VBSCRIPT", kScriptVbScript},
    {"JAVASCRIPT", kScriptJScript},
    {"WQL", kScriptWql},
};

}  // namespace

CKlTempParser::CKlTempParser(QxSysInfoCollection& tree, const QxIssueSummary& summary)
    : tree_(tree),
      summary_(summary),
      document_(std::make_unique<QxIssueDocument>()),
      script_runner_(QxRunScript) {
  document_->userName = summary.guid;
  document_->problemDescription = summary.description;
  document_->severity = summary.severity;
  document_->timestamp = summary.dateTime;
  document_->productId = kProductId;
  document_->productName = kProductName;
}

CKlTempParser::~CKlTempParser() { QxFreeIssueDocument(document_); }

bool CKlTempParser::Run(const QxStr& template_path, QxSysInfoCollection& tree,
                        const QxIssueSummary& summary, const QxStr& issue_path, QxStr& error_text) {
  error_text.Empty();
  CKlTempParser parser(tree, summary);
  // Without a node's results there is no report, and nothing to pack beside one.
  return parser.Parse(template_path, error_text) && parser.WriteReport(issue_path);
}

bool CKlTempParser::WriteReport(const QxStr& issue_path) {
  if (!SaveIssue(issue_path)) return false;
  if (files_to_pack_.empty()) return true;
  return QxCabCompressFiles(files_to_pack_, QxMarkedFilesCabinet(issue_path)) == 1;
}

bool CKlTempParser::Parse(const QxStr& template_path, QxStr& error_text) {
  error_text.Empty();
  document_->path = template_path;

  QwXMLTree tree;
  if (!tree.LoadFile(template_path, XmlTrim::kYes, IfMissing::kFail) || !tree.IsValid()) {
    error_text = tree.GetErrorReport().value_or("");
    return false;
  }
  document_->xmlVersion = tree.GetVersion().value_or("");
  document_->xmlEncoding = tree.GetEncoding().value_or("");
  document_->cimVersion = kCimVersion;
  document_->dtdVersion = kCimVersion;

  const QwXMLNode root = tree.GetRoot();
  const QxStr root_name = root.GetName();
  if (EqualsNoCase(root_name, kUploadInfo) && EqualsNoCase(root.GetAttribute(kDoEncode), kTrue)) {
    document_->encode = true;
  }

  bool any_succeeded = false;
  int number = 0;
  for (QwXMLNode node = root.GetFirstChild(); node.IsValid(); node = root.GetNextChild(node)) {
    ++number;
    StartNode();
    if (RunNode(node)) {
      any_succeeded = true;
    } else {
      error_text += QxStr::Format(kNodeFailedFormat, number, root_name.c_str(),
                                  template_path.c_str(), error_text_.c_str());
    }
  }
  return any_succeeded;
}

void CKlTempParser::StartNode() {
  script_language_ = kScriptNone;
  error_number_ = 0;
  error_text_.Empty();
}

bool CKlTempParser::RunNode(const QwXMLNode& node) {
  const QxStr name = node.GetName();
  if (EqualsNoCase(name, kScriptElement)) return RunScriptNode(node);
  if (EqualsNoCase(name, kObjectElement)) return ReadValueObject(node);
  error_text_ = QxStr::Format(kUnknownNodeFormat, name.c_str());
  return false;
}

bool CKlTempParser::SaveIssue(const QxStr& issue_path) {
  // The writer records why a file could not be written.
  return document_ && QxWriteIssueFile(issue_path, *document_);
}

QxScriptLanguage CKlTempParser::GetScriptLanguage(const QwXMLNode& script) {
  const QxStr language = script.GetAttribute(kLanguageAttribute);
  for (const LanguageName& entry : kLanguages) {
    if (EqualsNoCase(language, entry.name)) return entry.language;
  }
  return kScriptCommands;
}

bool CKlTempParser::RunScriptNode(const QwXMLNode& script) {
  const QxScriptLanguage language = GetScriptLanguage(script);
  if (language == kScriptCommands) return RunCommands(script);
  if (language == kScriptWql) return RunWqlScript(script);

  QxTemplateValue output;
  if (!RunScript(language, script.GetText(), output)) return false;
  QwXMLTree instances;
  if (!QxLoadScriptMarkup(output.text, instances)) return false;
  const QwXMLNode wrapper = instances.GetRoot();
  bool all_read = true;
  for (QwXMLNode object = wrapper.GetFirstChild(); object.IsValid();
       object = wrapper.GetNextChild(object)) {
    all_read = ReadValueObject(object) && all_read;
  }
  return all_read;
}

bool CKlTempParser::RunScript(QxScriptLanguage language, const QxStr& text,
                              QxTemplateValue& output) {
  switch (language) {
    case kScriptCommands: {
      script_language_ = kScriptCommands;
      QxStr no_property;
      return EvalExpression(text, output, no_property);
    }
    case kScriptVbScript:
    case kScriptJScript: {
      script_language_ = language;
      QxStr script_error;
      const bool ran =
          script_runner_(language == kScriptVbScript ? kVbScriptEngine : kJScriptEngine, text,
                         output.text, script_error);
      error_text_ = script_error;
      // Its output is markup for the report.
      output.raw = true;
      return ran && script_error.IsEmpty();
    }
    default: return false;
  }
}

bool CKlTempParser::RunCommands(const QwXMLNode& script) {
  if (!script.IsValid() || !EqualsNoCase(script.GetName(), kScriptElement)) return false;
  for (QwXMLNode command = script.GetFirstChild(); command.IsValid();
       command = script.GetNextChild(command)) {
    const QxCommandRow* const row = QxFindCommand(command.GetName());
    // A command's own failure is in what it added, not in the list's result.
    if (row && row->element) (this->*row->element)(command);
  }
  return true;
}

QxCimInstance& CKlTempParser::NewInstance(const QxStr& host, const QxStr& name_space,
                                          const QxStr& class_name, const QxStr& key_name,
                                          const QxStr& key_value) {
  auto instance = std::make_unique<QxCimInstance>();
  instance->host = host;
  instance->namespaces.push_back(name_space);
  instance->className = class_name;
  instance->instanceClassName = class_name;
  instance->keyName = key_name;
  instance->keyValue = key_value;
  return document_->AddInstance(std::move(instance));
}

bool CKlTempParser::AddProperty(QxCimInstance& instance, const QxStr& name,
                                const QxTemplateValue& value) {
  return AddPropertyEx(instance, name, value, {});
}

bool CKlTempParser::AddPropertyEx(QxCimInstance& instance, const QxStr& name,
                                  const QxTemplateValue& value,
                                  const QxValueAttributes& attributes) {
  auto property = std::make_unique<QxCimProperty>();
  property->name = name;
  property->type = value.type;
  property->value = value.text;
  property->raw = value.raw;
  property->valueAttributes = attributes;
  return instance.AddProperty(std::move(property));
}

QxStr QxMarkedFilesCabinet(std::string_view issue_path) {
  return QxStr::Format("%s%s%s", QxStr(QwPathWithoutExtension(issue_path)).c_str(),
                       kMarkedFilesSuffix, kCabinetExtension);
}
