// The template engine: runs a data-collection template (a data specification) over the machine's
// collected facts and the summary of a new issue, and writes the instances it makes as the issue
// file, with the files that the template marked for upload packed beside it.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "collect/sysinfo/summary.h"
#include "collect/sysinfo/sys_info_collection.h"
#include "collect/template/command_table.h"
#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_tree.h"
#include "report/issue_document.h"

// What a "SCRIPT" element holds, by its "LANG" attribute.
enum QxScriptLanguage : std::int32_t {
  kScriptNone = -1,  // no script has run in the current node
  kScriptCommands = 0,
  kScriptVbScript = 1,
  kScriptJScript = 2,
  kScriptWql = 3,
};

inline constexpr char kCimTypeString[] = "string";

// One value of an expression: its text, its CIM type and whether it is markup for the report.
struct QxTemplateValue {
  QxStr text;
  QxStr type = kCimTypeString;
  bool raw = false;
};

// The script engines' class ids.
inline constexpr CLSID kVbScriptEngine = {
    0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};
inline constexpr CLSID kJScriptEngine = {
    0xF414C260, 0x6AC0, 0x11CF, {0xB6, 0xD1, 0x00, 0xAA, 0x00, 0xBB, 0xBB, 0x58}};

// Runs a script's text in the engine of that class, giving what it wrote and its error text.
using QxScriptRunner =
    std::function<bool(const CLSID& engine, const QxStr& text, QxStr& output, QxStr& error)>;

// Extra attributes of a property's VALUE element, such as "ErrorNo" and "ErrorMessage".
using QxValueAttributes = std::map<QxStr, QxStr, ByteOrder>;

// One run over one template. The collector tree and the summary belong to the caller.
struct QxCommandTarget;
struct QxRegistryPath;

class CKlTempParser {
 public:
  CKlTempParser(QxSysInfoCollection& tree, const QxIssueSummary& summary);
  CKlTempParser(const CKlTempParser&) = delete;
  CKlTempParser& operator=(const CKlTempParser&) = delete;
  virtual ~CKlTempParser();

  // True when the issue file was written with at least one node's results, and the marked files,
  // if any, were packed. `error_text` receives a line for each node that failed.
  static bool Run(const QxStr& template_path, QxSysInfoCollection& tree,
                  const QxIssueSummary& summary, const QxStr& issue_path, QxStr& error_text);

  // Runs every node of the root; true when one of them succeeded.
  bool Parse(const QxStr& template_path, QxStr& error_text);
  bool SaveIssue(const QxStr& issue_path);
  // Saves the issue file, then packs the marked files beside it; true when both were done.
  bool WriteReport(const QxStr& issue_path);

  static QxScriptLanguage GetScriptLanguage(const QwXMLNode& script);
  static std::optional<QxCommandId> LookupCommand(std::string_view text) {
    return QxLookupCommand(text);
  }
  bool RunScriptNode(const QwXMLNode& script);
  // Language 0 evaluates the text as one value expression.
  bool RunScript(QxScriptLanguage language, const QxStr& text, QxTemplateValue& output);
  bool ReadValueObject(const QwXMLNode& object);
  bool RunCommands(const QwXMLNode& script);

  // The instance is in the document already, for properties to be added to it.
  QxCimInstance& NewInstance(const QxStr& host, const QxStr& name_space, const QxStr& class_name,
                             const QxStr& key_name, const QxStr& key_value);
  // A property of that name, the case ignored, that is there already keeps its place.
  bool AddProperty(QxCimInstance& instance, const QxStr& name, const QxTemplateValue& value);
  bool AddPropertyEx(QxCimInstance& instance, const QxStr& name, const QxTemplateValue& value,
                     const QxValueAttributes& attributes);

  // Element commands.
  bool DoClass(const QwXMLNode& element);
  bool DoSelect(QxCimInstance& instance, std::string_view text);
  bool AddSummaryInstance(QxCimInstance& instance, std::string_view text);
  bool DoLogicalDiskEnum(const QwXMLNode& element);
  bool DoAppEnum(const QwXMLNode& element);
  bool DoEnvEnum(const QwXMLNode& element);
  bool DoPrinterEnum(const QwXMLNode& element);
  bool DoRegEnumValue(const QwXMLNode& element);
  bool DoRegEnumKey(const QwXMLNode& element);
  bool DoRegWildcard(const QwXMLNode& element);
  bool DoRegEnumFixedValues(const QwXMLNode& element);
  bool DoScanAllExe(const QwXMLNode& element);
  bool DoScanLnk(const QwXMLNode& element);
  bool DoScanFile(const QwXMLNode& element);
  bool DoFileProp(const QwXMLNode& element);
  bool DoScanStrInFile(const QwXMLNode& element);

  // Value expressions. `property_name` is the name of the property that the value is for.
  bool EvalExpression(std::string_view text, QxTemplateValue& value, QxStr& property_name);
  bool EvalCommand(QxCommandId id, std::string_view text, QxTemplateValue& value,
                   QxStr& property_name);
  bool GetSummaryValue(std::string_view text, QxStr& value);
  bool EvalValueText(std::string_view text, QxStr& value);

  // Value commands. Each sets the value, and the type and the raw flag where it has them.
  bool EvalRegQueryValue(std::string_view text, QxTemplateValue& value);
  bool EvalRegQueryDevice(std::string_view text, QxTemplateValue& value, QxStr& property_name);
  bool EvalUncEnum(std::string_view text, QxTemplateValue& value);
  bool EvalPingTest(std::string_view text, QxTemplateValue& value);
  bool EvalTestConnect(std::string_view text, QxTemplateValue& value);
  bool EvalRegQueryKey(std::string_view text, QxTemplateValue& value);
  bool EvalIniQueryValue(std::string_view text, QxTemplateValue& value);
  bool EvalMatchRegValue(std::string_view text, QxTemplateValue& value);

  // A block of WQL queries.
  bool RunWqlScript(const QwXMLNode& script);

  // For the commands.
  QxSysInfoCollection& GetTree() { return tree_; }
  const QxIssueSummary& GetSummary() const { return summary_; }
  QxIssueDocument& GetDocument() { return *document_; }
  // The full path of a file to pack beside the issue file; duplicates are kept.
  void MarkForUpload(const QxStr& path) { files_to_pack_.push_back(path); }
  const std::vector<QxStr>& GetFilesToPack() const { return files_to_pack_; }
  void SetError(std::int32_t number, const QxStr& text) {
    error_number_ = number;
    error_text_ = text;
  }
  std::int32_t GetErrorNumber() const { return error_number_; }
  const QxStr& GetErrorText() const { return error_text_; }
  QxScriptLanguage GetLastScriptLanguage() const { return script_language_; }
  // The script host runs the scripts unless another runner is given.
  void SetScriptRunner(QxScriptRunner runner) { script_runner_ = std::move(runner); }

 private:
  bool AddUnopenedKey(const QxCommandTarget& target, const QxRegistryPath& path, LSTATUS status);
  void StartNode();
  bool RunNode(const QwXMLNode& node);
  // Adds the instance that the element gives, a VALUE.OBJECTWITHPATH or an INSTANCE alone, which
  // goes into `name_space`, or "root" when that is empty.
  bool ReadInstance(const QwXMLNode& object, const QxStr& name_space = {});
  // Copies the children of `source` below `copy`, with every nested script replaced by its
  // output. False when a script's markup is not well-formed.
  bool CopyExpanded(const QwXMLNode& source, QwXMLNode copy);
  // Runs a script nested in a literal instance; a failure leaves its error on `parent`.
  QxTemplateValue RunNestedScript(const QwXMLNode& script, QwXMLNode parent);
  // False when markup that the script gave is not well-formed.
  bool AppendScriptOutput(const QxTemplateValue& output, QwXMLNode parent);
  const QxStr& AgentVersion();
  const QxStr& ClientVersion();

  QxSysInfoCollection& tree_;
  const QxIssueSummary& summary_;
  std::unique_ptr<QxIssueDocument> document_;
  QxScriptLanguage script_language_ = kScriptNone;
  std::int32_t error_number_ = 0;
  QxStr error_text_;
  std::vector<QxStr> files_to_pack_;
  QxScriptRunner script_runner_;
  std::optional<QxStr> agent_version_;
  std::optional<QxStr> client_version_;
};

// A script's output, which is ANSI text like every other, below one wrapping root; false when it
// is not well-formed.
bool QxLoadScriptMarkup(std::string_view output, QwXMLTree& tree);

// The cabinet for the files marked for upload: "D:\issues\4f2a.xml" packs into
// "D:\issues\4f2a_files.cab".
QxStr QxMarkedFilesCabinet(std::string_view issue_path);
