#include "collect/sources/reg_scan.h"

#include <algorithm>
#include <cstring>

#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/registry_names.h"
#include "cross/util/text/hex.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"
#include "cross/util/text/wildcard.h"
#include "report/value_encoder.h"

namespace {

constexpr char kPatternAttribute[] = "PATTERN";
constexpr char kDwordFormatAttribute[] = "DWORD_FORMAT";
constexpr char kDwordInt[] = "INT";
constexpr char kDwordHex[] = "HEX";
constexpr char kHostMacro[] = "%HOST%";
constexpr char kProviderMacro[] = "%PROVIDER%";
constexpr char kUserNameMacro[] = "%USERNAME%";
constexpr char kValueNameMacro[] = "%REGVALUE%";
constexpr char kDataMacro[] = "%REGDATA%";
constexpr char kProviderIdKey[] = "ProviderId";
// An attribute's "%PATTERN1%" names the text of the pattern's first asterisk, "%1%".
constexpr char kPatternReference[] = "%PATTERN";
// Past this a value is skipped rather than read: no registry value is so large.
constexpr std::size_t kMaxValueBuffer = 64 * 1024 * 1024;

struct StartRoot {
  std::string_view name;
  HKEY (*root)();
};
constexpr StartRoot kStartRoots[] = {
    {"HKLM", [] { return HKEY_LOCAL_MACHINE; }},
    {"HKCU", ZkcGetUserRoot},
    {"HKCR", [] { return HKEY_CLASSES_ROOT; }},
    {"HKU", [] { return HKEY_USERS; }},
};

QxStr MacroName(std::string_view name) { return QxStr::Format("%%%s%%", QxStr(name).c_str()); }

QxDwordForm DwordForm(std::string_view text) {
  if (text == kDwordInt) return QxDwordForm::kInt;
  if (text == kDwordHex) return QxDwordForm::kHex;
  return QxDwordForm::kDefault;
}

QxMacro PatternMacros(const QxStr& host_name, const QxStr& user_name) {
  QxMacro macros;
  macros.AddValue(kHostMacro, host_name);
  macros.AddValue(kProviderMacro, ZkcGetContextValue(kProviderIdKey));
  macros.AddValue(kUserNameMacro, user_name);
  return macros;
}

// Buffers for the values of one key, grown when a name or data has outgrown them.
class ValueBuffers {
 public:
  ValueBuffers(DWORD longest_name, DWORD longest_data)
      : name_(longest_name + 1, '\0'), data_(longest_data + 1) {}

  // ERROR_NO_MORE_ITEMS at the end; ERROR_MORE_DATA for a value too large to read at all.
  LSTATUS Fetch(HKEY key, DWORD index) {
    for (;;) {
      name_size_ = static_cast<DWORD>(name_.size());
      data_size_ = static_cast<DWORD>(data_.size());
      const LSTATUS status = RegEnumValueA(key, index, name_.data(), &name_size_, nullptr, &type_,
                                           data_.data(), &data_size_);
      if (status != ERROR_MORE_DATA) return status;
      // The value changed since the key was asked for its sizes.
      if (name_.size() + data_.size() > kMaxValueBuffer) return status;
      name_.resize(name_.size() * 2);
      data_.resize(std::max<std::size_t>(data_.size() * 2, data_size_ + 1));
    }
  }
  const char* GetName() const { return name_.c_str(); }
  std::string_view GetNameView() const { return {name_.data(), name_size_}; }
  DWORD GetType() const { return type_; }
  ByteView GetData() const { return {data_.data(), data_size_}; }

 private:
  std::string name_;
  Bytes data_;
  DWORD name_size_ = 0;
  DWORD data_size_ = 0;
  DWORD type_ = REG_NONE;
};

}  // namespace

std::optional<QxStr> QxRegScanFixedPrefix(std::string_view pattern) {
  // A set matches one of several characters, so the fixed part ends at it as at "*" and "?".
  std::size_t wildcard = kNotFound;
  for (const char mark : {'*', '?', '['}) wildcard = std::min(wildcard, FindChar(pattern, mark));
  if (wildcard == 0) return std::nullopt;
  // The whole pattern counts, however long: a cut prefix could start the walk in the wrong key.
  const std::string_view fixed = pattern.substr(0, wildcard);
  const std::size_t backslash = FindLastChar(fixed, '\\');
  return QxStr(backslash == kNotFound ? fixed : fixed.substr(0, backslash + 1));
}

std::optional<QxStr> QxRegScanPrefixOf(std::string_view pattern) {
  return QxRegScanFixedPrefix(pattern);
}

bool QxRegScanRoots(QxRegScanContext& context) {
  const std::optional<QxStr> prefix = QxRegScanPrefixOf(context.pattern);
  if (!prefix) {
    QxRegScanWalk(HKEY_LOCAL_MACHINE, {}, true, context);
    QxRegScanWalk(ZkcGetUserRoot(), {}, true, context);
    return true;
  }
  for (const StartRoot& start : kStartRoots) {
    if (!QwStrStartsWith(*prefix, start.name, Case::kIgnore)) continue;
    const std::string_view rest = QwStrTrim(prefix->View().substr(start.name.size()), '\\');
    QxRegScanWalk(start.root(), QxStr(rest), true, context);
  }
  return true;
}

bool QxRegScanWalk(HKEY root, const QxStr& key_path, bool recurse, QxRegScanContext& context) {
  const RegKey key = RegKey::Open(root, key_path, KEY_READ);
  if (!key) return false;
  // Every entry of the key shares this start of its match text.
  std::string match_text = (QwHKeyToName(root) + '\\' + key_path + '-').c_str();
  const std::size_t key_text_length = match_text.size();
  QxRegScanOnMatch(context, match_text, root, key_path, "", REG_NONE, {}, kItemIsKey);

  DWORD longest_name = 0;
  DWORD longest_data = 0;
  if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &longest_name, &longest_data, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  ValueBuffers value(longest_name, longest_data);
  // A value that can't be read is passed over, so that it hides none of those after it.
  for (DWORD index = 0;; ++index) {
    const LSTATUS status = value.Fetch(key.Get(), index);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) break;
    match_text.resize(key_text_length);
    match_text += value.GetNameView();
    QxRegScanOnMatch(context, match_text, root, key_path, value.GetName(), value.GetType(),
                     value.GetData(), kItemIsValue);
  }

  if (recurse) {
    for (const QxStr& subkey : key.GetSubkeyNames()) {
      QxRegScanWalk(root, key_path.IsEmpty() ? subkey : key_path + '\\' + subkey, true, context);
    }
  }
  return true;
}

void QxRegScanOnMatch(QxRegScanContext& context, std::string_view match_text, HKEY root,
                      const QxStr& key_path, const char* value_name, DWORD type, ByteView data,
                      DWORD flags) {
  if (!QxWildcardMatch(match_text, context.pattern, Case::kIgnore)) return;
  QxItemReg* record = nullptr;
  QxItemCreate(record);
  if (!record) return;
  QxItemSetRoot(record, root);
  QxItemSetKeyPath(record, key_path);
  QxItemSetValueName(record, value_name);
  QxItemSetType(record, type);
  QxItemSetData(record, data);
  QxItemSetFlags(record, flags);
  context.records.emplace_back(record);
}

bool QxGlobMatch(std::string_view text, std::string_view pattern, QxMacro& macros, long& counter) {
  std::vector<std::string_view> captures;
  if (!QxWildcardMatch(text, pattern, Case::kIgnore, &captures)) return false;
  for (const std::string_view capture : captures) {
    macros.AddValue(QxStr::Format("%%%ld%%", counter++), QxStr(capture));
  }
  return true;
}

QxStr QxRegValueToText(const QxItemReg& record, QxDwordForm form) {
  const ByteView data = record.GetDataView();
  switch (record.GetType()) {
    case REG_SZ:
    case REG_EXPAND_SZ: return QxStr(AsText(data).substr(0, AsText(data).find('\0')));
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN: {
      // Data shorter than a DWORD counts its missing bytes as zero.
      DWORD number = 0;
      std::memcpy(&number, data.data(), std::min(data.size(), sizeof number));
      const long value = static_cast<long>(number);
      switch (form) {
        case QxDwordForm::kInt: return QxStr::Format("%ld", value);
        case QxDwordForm::kHex: return QxStr::Format("0x%8.8lx", number);
        case QxDwordForm::kDefault: return QxStr::Format("0x%8.8lx (%ld)", number, value);
      }
      return {};
    }
    default: return QwHexDump(data);
  }
}

void QxRegScanExpandMatch(QxMacro& macros, const QxStr& host_name, const QxStr& user_name,
                          QxItemReg& record, const QxStr& pattern, const QxKVList& attributes,
                          QxDwordForm form) {
  macros = PatternMacros(host_name, user_name);
  macros.AddValue(kValueNameMacro, record.GetValueName());
  macros.AddValue(kDataMacro, QxRegValueToText(record, QxDwordForm::kDefault));
  long counter = 1;
  QxGlobMatch(record.GetDisplayText(), pattern, macros, counter);

  for (const auto& [name, definition] : attributes) {
    QxStr value = definition;
    QwStrReplace(value, kPatternReference, "%", Occurrences::kAll, Case::kIgnore);
    QxStr expanded = value;
    if (macros.Expand(expanded)) {
      // The expanded text names a registry value, whose data becomes the macro's value.
      QxItemReg named;
      QxItemSetFromPath(&named, expanded);
      value = QxItemRead(&named) ? QxRegValueToText(named, form) : QxStr();
    }
    macros.AddValue(MacroName(name), value);
  }
  // Registry texts go into markup, where they must stay data.
  for (auto& [name, value] : macros) value = QxEncodeXmlValue(value);
}

bool QxRegScanPattern(const QxStr& host_name, const QxStr& user_name, QxKVList& attributes,
                      const QxStr& template_text, const QxRegScanSink& sink) {
  QxDwordForm form = QxDwordForm::kDefault;
  if (const std::optional<QxStr> format = attributes.GetValue(kDwordFormatAttribute)) {
    form = DwordForm(*format);
    attributes.erase(kDwordFormatAttribute);
  }
  const std::optional<QxStr> pattern = attributes.GetValue(kPatternAttribute);
  if (!pattern) return false;
  attributes.erase(kPatternAttribute);

  QxRegScanContext context;
  context.pattern = *pattern;
  PatternMacros(host_name, user_name).Expand(context.pattern);
  QxRegScanRoots(context);

  for (std::unique_ptr<QxItemReg>& record : context.records) {
    QxMacro macros;
    QxRegScanExpandMatch(macros, host_name, user_name, *record, context.pattern, attributes, form);
    record.reset();
    QxStr text = template_text;
    macros.Expand(text);
    if (!sink(text)) break;
  }
  return true;
}
