#include "collect/sources/reg_item.h"

#include <algorithm>
#include <charconv>
#include <new>
#include <set>

#include "collect/sources/registry_calls.h"
#include "cross/util/base/handle.h"
#include "cross/util/config/context.h"
#include "cross/util/config/registry_names.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"

namespace {

using UniqueKey = UniqueResource<HKEY, RegCloseKey>;
using QwConvertedText::AnsiFromUtf8;
using QwConvertedText::Utf8FromAnsi;

constexpr char kRegKind[] = "reg";
constexpr int kOtherKind = -101;
constexpr char kSharedDllsKey[] = "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\SHAREDDLLS";
constexpr DWORD kFirstSharedDllCount = 1;

// The current user is written and compared as HKEY_CURRENT_USER, whatever hive stands for it.
HKEY AsCurrentUser(HKEY root) { return root == ZkcGetUserRoot() ? HKEY_CURRENT_USER : root; }
long HandleValue(HKEY root) { return static_cast<long>(reinterpret_cast<LONG_PTR>(root)); }

bool IsText(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// The strings of REG_MULTI_SZ data, up to the empty one or the end.
std::vector<std::string_view> MultiSzStrings(ByteView data) {
  std::vector<std::string_view> strings;
  std::string_view rest = AsText(data);
  while (!rest.empty()) {
    const std::string_view string = rest.substr(0, rest.find('\0'));
    if (string.empty()) break;
    strings.push_back(string);
    rest.remove_prefix(std::min(rest.size(), string.size() + 1));
  }
  return strings;
}

void AppendCounted(std::string& line, std::string_view bytes) {
  line += std::to_string(bytes.size());
  line += ' ';
  line += bytes;
  line += ',';
}

// Reads a text line's fields one after the other, never past its end.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  std::size_t GetOffset() const { return offset_; }

  bool Expect(char ch) {
    if (offset_ >= text_.size() || text_[offset_] != ch) return false;
    ++offset_;
    return true;
  }
  std::optional<std::string_view> ReadUntil(char ch) {
    const std::size_t found = text_.find(ch, offset_);
    if (found == std::string_view::npos) return std::nullopt;
    const std::string_view part = text_.substr(offset_, found - offset_);
    offset_ = found + 1;
    return part;
  }
  template <class Number>
  std::optional<Number> ReadNumber() {
    Number number{};
    const char* const start = text_.data() + offset_;
    const auto [end, error] = std::from_chars(start, text_.data() + text_.size(), number);
    if (error != std::errc()) return std::nullopt;
    offset_ += end - start;
    return number;
  }
  // "length bytes," with the length in bytes.
  std::optional<std::string_view> ReadCounted() {
    const std::optional<unsigned long> length = ReadNumber<unsigned long>();
    if (!length || !Expect(' ') || *length > text_.size() - offset_) return std::nullopt;
    const std::string_view bytes = text_.substr(offset_, *length);
    offset_ += *length;
    if (!Expect(',')) return std::nullopt;
    return bytes;
  }

 private:
  std::string_view text_;
  std::size_t offset_ = 0;
};

QxStr FromLine(std::string_view bytes, Encoding encoding) {
  return encoding == Encoding::kUtf8 ? AnsiFromUtf8(bytes) : QxStr(bytes);
}

// Pieces between zero bytes, each converted and kept with its zero byte.
Bytes AnsiPieces(std::string_view bytes) {
  Bytes data;
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t zero = std::min(bytes.find('\0', start), bytes.size());
    const QxStr piece = AnsiFromUtf8(bytes.substr(start, zero - start));
    data.insert(data.end(), piece.View().begin(), piece.View().end());
    if (zero < bytes.size()) data.push_back(0);
    start = zero + 1;
  }
  return data;
}

// An empty key holds no subkeys, and no value but perhaps an unnamed one without data.
bool IsEmptyKey(HKEY key) {
  DWORD subkeys = 0;
  DWORD values = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  if (subkeys > 0 || values > 1) return false;
  if (values == 0) return true;
  // An empty text is its terminator alone.
  char name[2] = {};
  DWORD name_size = sizeof name;
  BYTE data[2] = {};
  DWORD data_size = sizeof data;
  return RegEnumValueA(key, 0, name, &name_size, nullptr, nullptr, data, &data_size) ==
             ERROR_SUCCESS &&
         name_size == 0 && (data_size == 0 || (data_size == 1 && data[0] == 0));
}

bool Repair(QwRepairCommand command, bool key, const QxItemReg& item, DWORD type, ByteView data) {
  const RegistryCalls& calls = QxRegistryCalls();
  return calls.repair_registry &&
         calls.repair_registry(command,
                               key ? QwRepairRegistryTarget::kKey : QwRepairRegistryTarget::kValue,
                               item.GetRoot(), item.GetKeyPath(), item.GetValueName(), type, data);
}

}  // namespace

QxItemReg::QxItemReg() : QxItemBase(kRegKind) { Reset(); }

QxItemReg::QxItemReg(const QxItemReg& other) = default;
QxItemReg& QxItemReg::operator=(const QxItemReg& other) = default;

std::unique_ptr<QxItemBase> QxItemReg::Clone() const { return std::make_unique<QxItemReg>(*this); }

bool QxItemReg::Assign(const QxItemBase& other) {
  const auto* const reg = dynamic_cast<const QxItemReg*>(&other);
  if (!reg) return false;
  *this = *reg;
  return true;
}

void QxItemReg::Reset() {
  display_text_.Empty();
  text_valid_ = false;
  root_ = nullptr;
  key_path_.Empty();
  value_name_.Empty();
  type_ = REG_NONE;
  data_.assign(1, 0);
  flags_ = 0;
}

void QxItemReg::SetData(ByteView data) {
  data_.assign(data.begin(), data.end());
  data_.push_back(0);
}

const QxStr& QxItemReg::GetDisplayText() {
  if (!text_valid_) {
    display_text_ = QwHKeyToName(root_) + '\\' + key_path_ + '-' + value_name_;
    text_valid_ = true;
  }
  return display_text_;
}

void QxItemReg::SetFromPath(std::string_view path) {
  const RegistrySpec spec = QwSplitRegistrySpec(path);
  root_ = spec.root.IsEmpty() ? nullptr : QwNameToHKey(spec.root);
  key_path_ = spec.path;
  value_name_ = spec.value;
  text_valid_ = false;
}

int QxComparePathNoCase(std::string_view a, std::string_view b, char separator) {
  std::size_t in_a = 0;
  std::size_t in_b = 0;
  while (in_a < a.size() && in_b < b.size()) {
    const std::size_t length_a = CharLength(a, in_a);
    const std::size_t length_b = CharLength(b, in_b);
    const int order =
        CompareText(a.substr(in_a, length_a), b.substr(in_b, length_b), Case::kIgnore);
    if (order != 0) {
      if (a[in_a] == separator) return -1;
      if (b[in_b] == separator) return 1;
      return order;
    }
    in_a += length_a;
    in_b += length_b;
  }
  if (in_a >= a.size()) return in_b >= b.size() ? 0 : -1;
  return 1;
}

int QxItemReg::Compare(const QxItemBase& other_item) const {
  const auto* const other = dynamic_cast<const QxItemReg*>(&other_item);
  if (!other) return kOtherKind;
  const long root = HandleValue(AsCurrentUser(root_));
  const long other_root = HandleValue(AsCurrentUser(other->root_));
  // A difference of two handle values can overflow, so they are only compared.
  if (root != other_root) return root < other_root ? -1 : 1;
  if (const int order = QxComparePathNoCase(key_path_, other->key_path_)) return order;
  if (const int order = value_name_.CompareNoCase(other->value_name_)) return order;
  if (IsKey() != other->IsKey()) return IsKey() ? -1 : 1;
  return 0;
}

std::string QxItemReg::FormatLine(Encoding encoding) const {
  const bool utf8 = encoding == Encoding::kUtf8;
  const auto in_file = [&](std::string_view text) {
    return utf8 ? Utf8FromAnsi(text) : std::string(text);
  };
  std::string line = kind_.c_str();
  line += '=';
  line += std::to_string(HandleValue(AsCurrentUser(root_)));
  line += ',';
  AppendCounted(line, in_file(key_path_));
  AppendCounted(line, in_file(value_name_));
  line += std::to_string(type_);
  line += ',';

  const ByteView data = GetDataView();
  if (utf8 && IsText(type_) && !data.empty()) {
    // The text up to its terminator, which the field counts.
    AppendCounted(line, in_file(AsText(data).substr(0, AsText(data).find('\0'))) + '\0');
  } else if (utf8 && type_ == REG_MULTI_SZ) {
    const std::vector<std::string_view> list = MultiSzStrings(data);
    std::string strings;
    for (const std::string_view string : list) (strings += in_file(string)) += '\0';
    // A list whose first string is empty holds none: it keeps its length, in zero bytes only, so
    // that no ANSI text stands unconverted in the line.
    AppendCounted(line, list.empty() ? std::string(data.size(), '\0') : strings + '\0');
  } else {
    AppendCounted(line, AsText(data));
  }
  line += std::to_string(static_cast<long>(flags_));
  line += '\n';
  return line;
}

bool QxItemReg::WriteText(FILE* file) const {
  if (!file) return false;
  const std::string line = FormatLine(Normalized(ZkcGetEncoding()));
  return std::fwrite(line.data(), 1, line.size(), file) == line.size();
}

bool QxItemReg::WriteToStream(IStream* stream) const {
  if (!stream) return false;
  const std::string line = FormatLine(Normalized(ZkcGetEncoding()));
  ULONG written = 0;
  return SUCCEEDED(stream->Write(line.data(), static_cast<ULONG>(line.size()), &written)) &&
         written == line.size();
}

bool QxItemReg::Parse(std::string_view text, std::size_t& end, Encoding encoding) {
  LineReader line(text);
  const std::optional<std::string_view> kind = line.ReadUntil('=');
  if (!kind || kind->empty() || !EqualsNoCase(*kind, kRegKind)) return false;

  const std::optional<long> root = line.ReadNumber<long>();
  if (!root || !line.Expect(',')) return false;
  root_ = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(*root));
  if (root_ == HKEY_CURRENT_USER) root_ = ZkcGetUserRoot();
  text_valid_ = false;

  const std::optional<std::string_view> key_path = line.ReadCounted();
  if (!key_path) return false;
  key_path_ = FromLine(*key_path, encoding);
  const std::optional<std::string_view> value_name = line.ReadCounted();
  if (!value_name) return false;
  value_name_ = FromLine(*value_name, encoding);

  const std::optional<unsigned long> type = line.ReadNumber<unsigned long>();
  if (!type || !line.Expect(',')) return false;
  type_ = *type;

  data_.assign(1, 0);
  const std::optional<std::string_view> data = line.ReadCounted();
  if (!data) return false;
  if (encoding == Encoding::kUtf8 && (IsText(type_) || type_ == REG_MULTI_SZ)) {
    data_ = AnsiPieces(*data);
    data_.push_back(0);
  } else {
    SetData(AsBytes(*data));
  }

  const std::optional<long> flags = line.ReadNumber<long>();
  if (!flags) return false;
  flags_ = static_cast<DWORD>(*flags);
  if (!IsKey()) flags_ |= kItemIsValue;
  end = line.GetOffset();
  return true;
}

bool QxItemReg::Exists() const {
  UniqueKey key;
  if (QxRegistryCalls().open_key(root_, key_path_, KEY_QUERY_VALUE, key.Put(),
                                 QwRegView::kDefault) != ERROR_SUCCESS) {
    return false;
  }
  return IsKey() || RegQueryValueExA(key.Get(), value_name_.c_str(), nullptr, nullptr, nullptr,
                                     nullptr) == ERROR_SUCCESS;
}

bool QxItemReg::Equals(const QxItemBase& other_item, bool& different) const {
  const auto* const other = dynamic_cast<const QxItemReg*>(&other_item);
  if (!other) return false;
  different = true;
  if (root_ != other->root_ || !EqualsNoCase(key_path_, other->key_path_) ||
      !EqualsNoCase(value_name_, other->value_name_) || IsKey() != other->IsKey() ||
      type_ != other->type_) {
    return true;
  }
  const std::string_view data = AsText(GetDataView());
  const std::string_view other_data = AsText(other->GetDataView());
  if (data.size() == other_data.size()) {
    different = IsText(type_) ? !EqualsNoCase(data.substr(0, data.find('\0')),
                                              other_data.substr(0, other_data.find('\0')))
                              : data != other_data;
  } else if (type_ == REG_MULTI_SZ) {
    // One list may carry the final terminator twice.
    const std::string_view shorter = data.size() < other_data.size() ? data : other_data;
    const std::string_view longer = data.size() < other_data.size() ? other_data : data;
    different = longer.size() != shorter.size() + 1 || longer.back() != '\0' ||
                !longer.starts_with(shorter);
  }
  return true;
}

bool QxItemReg::Read() {
  UniqueKey key;
  if (QxRegistryCalls().open_key(root_, key_path_, KEY_QUERY_VALUE, key.Put(),
                                 QwRegView::kDefault) != ERROR_SUCCESS) {
    return false;
  }
  if (IsKey()) {
    data_.assign(1, 0);
    return true;
  }
  DWORD values = 0;
  if (RegQueryInfoKeyA(key.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                       nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  if (values == 0) {
    // A key without values read by an empty name is the key itself.
    if (!value_name_.IsEmpty() || (flags_ & kItemIsValue)) return false;
    type_ = REG_NONE;
    flags_ |= kItemIsKey;
    data_.assign(1, 0);
    return true;
  }
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (RegQueryValueExA(key.Get(), value_name_.c_str(), nullptr, &type, nullptr, &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  Bytes data(size + 1, 0);
  if (RegQueryValueExA(key.Get(), value_name_.c_str(), nullptr, &type, data.data(), &size) !=
      ERROR_SUCCESS) {
    return false;
  }
  data.resize(size);
  type_ = type;
  SetData(data);
  flags_ |= kItemIsValue;
  return true;
}

bool QxItemReg::ReadCurrent(std::unique_ptr<QxItemBase>& current) const {
  current = Clone();
  return current->Read();
}

bool QxItemReg::ApplySubstitutions(const std::vector<const QwDirMacroTable*>& tables) {
  if (tables.empty()) return false;
  bool changed = false;
  if (type_ == REG_SZ) {
    QxStr text(AsText(GetDataView()).substr(0, AsText(GetDataView()).find('\0')));
    if (QwExpandDirMacroList(text, tables, true)) {
      // The terminator is part of the data.
      data_.assign(text.View().begin(), text.View().end());
      data_.push_back(0);
      data_.push_back(0);
      changed = true;
    }
  }
  changed |= QwExpandDirMacroList(key_path_, tables, true);
  changed |= QwExpandDirMacroList(value_name_, tables, true);
  if (changed) text_valid_ = false;
  return changed;
}

bool QxItemReg::MergeMultiSz(QxItemReg& present, const QxItemReg& added) {
  if (present.type_ != REG_MULTI_SZ || added.type_ != REG_MULTI_SZ) return false;
  const std::vector<std::string_view> strings = MultiSzStrings(present.GetDataView());
  const std::set<std::string_view, iTCHAR_less> known(strings.begin(), strings.end());
  std::string merged;
  for (const std::string_view string : strings) (merged += string) += '\0';
  for (const std::string_view string : MultiSzStrings(added.GetDataView())) {
    if (!known.contains(string)) (merged += string) += '\0';
  }
  merged += '\0';
  present.SetData(AsBytes(merged));
  return true;
}

bool QxItemReg::Write() {
  QxItemReg merged;
  ByteView data = GetDataView();
  if (flags_ & kItemMergeMultiSz) {
    std::unique_ptr<QxItemBase> current;
    if (ReadCurrent(current)) {
      merged = static_cast<const QxItemReg&>(*current);
      if (MergeMultiSz(merged, *this)) data = merged.GetDataView();
    }
  }

  const RegistryCalls& calls = QxRegistryCalls();
  UniqueKey key;
  const LSTATUS created =
      calls.create_key(root_, key_path_, KEY_READ | KEY_WRITE, key.Put(), QwRegView::kDefault);
  if (created == ERROR_ACCESS_DENIED) {
    return Repair(QwRepairCommand::kSetRegistry, IsKey(), *this, type_, data);
  }
  if (created != ERROR_SUCCESS) return false;
  if (IsKey()) return true;
  const LSTATUS set = calls.set_value(key.Get(), value_name_.c_str(), 0, type_, data.data(),
                                      static_cast<DWORD>(data.size()));
  if (set == ERROR_ACCESS_DENIED || set == ERROR_INVALID_HANDLE) {
    return Repair(QwRepairCommand::kSetRegistry, false, *this, type_, data);
  }
  return set == ERROR_SUCCESS;
}

bool QxItemReg::Delete() {
  const RegistryCalls& calls = QxRegistryCalls();
  UniqueKey key;
  const bool writable = calls.open_key(root_, key_path_, KEY_READ | KEY_WRITE, key.Put(),
                                       QwRegView::kDefault) == ERROR_SUCCESS;
  // A key that refuses changes can still show whether there is anything to delete.
  if (!writable &&
      calls.open_key(root_, key_path_, KEY_READ, key.Put(), QwRegView::kDefault) != ERROR_SUCCESS) {
    return true;
  }
  LSTATUS deleted = ERROR_ACCESS_DENIED;
  if (IsKey()) {
    if (!IsEmptyKey(key.Get())) return true;
    if (writable) deleted = calls.delete_key(root_, key_path_, QwRegView::kDefault);
  } else {
    if (!writable && RegQueryValueExA(key.Get(), value_name_.c_str(), nullptr, nullptr, nullptr,
                                      nullptr) != ERROR_SUCCESS) {
      return true;
    }
    if (writable) deleted = calls.delete_value(key.Get(), value_name_.c_str());
  }
  key.Reset();
  if (deleted == ERROR_SUCCESS) return true;
  if (deleted == ERROR_ACCESS_DENIED) {
    Repair(QwRepairCommand::kDeleteRegistry, IsKey(), *this, REG_NONE, {});
  }
  return !Exists();
}

bool QxItemReg::UpdateSharedDllCount(const QxSharedDllOptions& options, bool& plain) {
  plain = true;
  if (!options.check) return true;
  if (AsCurrentUser(root_) != HKEY_LOCAL_MACHINE || !EqualsNoCase(key_path_, kSharedDllsKey)) {
    return true;
  }
  plain = false;
  if (!options.repair) return true;
  UniqueKey key;
  if (QxRegistryCalls().open_key(HKEY_LOCAL_MACHINE, kSharedDllsKey, KEY_READ | KEY_WRITE,
                                 key.Put(), QwRegView::kDefault) != ERROR_SUCCESS) {
    return true;
  }
  DWORD type = REG_NONE;
  DWORD count = 0;
  DWORD size = sizeof count;
  if (RegQueryValueExA(key.Get(), value_name_.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(&count), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || count == 0) {
    const DWORD first = kFirstSharedDllCount;
    QxRegistryCalls().set_value(key.Get(), value_name_.c_str(), 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&first), sizeof first);
  }
  return true;
}

bool QxItemCreate(QxItemReg*& item) {
  item = new (std::nothrow) QxItemReg;
  return true;
}
bool QxItemDestroy(QxItemReg* item) {
  delete item;
  return true;
}
bool QxItemSetRoot(QxItemReg* item, HKEY root) {
  if (item) item->SetRoot(root);
  return true;
}
bool QxItemSetKeyPath(QxItemReg* item, const QxStr& path) {
  if (item) item->SetKeyPath(path);
  return true;
}
QxStr QxItemGetValueName(const QxItemReg* item) { return item ? item->GetValueName() : QxStr(); }
bool QxItemSetValueName(QxItemReg* item, const char* name) {
  if (item) item->SetValueName(name);
  return true;
}
DWORD QxItemGetType(const QxItemReg* item) { return item ? item->GetType() : REG_NONE; }
bool QxItemSetType(QxItemReg* item, DWORD type) {
  if (item) item->SetType(type);
  return true;
}
const std::uint8_t* QxItemGetData(const QxItemReg* item) {
  return item ? item->GetData() : nullptr;
}
bool QxItemSetData(QxItemReg* item, ByteView data) {
  if (item) item->SetData(data);
  return true;
}
DWORD QxItemGetDataLength(const QxItemReg* item) { return item ? item->GetDataLength() : 0; }
bool QxItemSetFlags(QxItemReg* item, DWORD flags) {
  if (item) item->SetFlags(flags);
  return true;
}
QxStr QxItemGetDisplayText(QxItemReg* item) { return item ? item->GetDisplayText() : QxStr(); }
bool QxItemRead(QxItemReg* item) { return item && item->Read(); }
bool QxItemSetFromPath(QxItemReg* item, std::string_view path) {
  if (!item) return false;
  item->SetFromPath(path);
  return true;
}
