#include "collect/sysinfo/sys_info.h"

#include <cstdlib>

#include "cross/util/diagnostics/errors.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/string_util.h"

namespace {

struct UnitRow {
  std::string_view key;
  std::string_view unit;
};

// Sizes take a leading blank so that value and unit can be joined as they stand.
constexpr UnitRow kUnits[] = {
    {"TotalPhysicalMemory", " MB"},
    {"AvailablePhysicalMemory", " MB"},
    {"MemoryLoad", "%"},
    {"TotalVirtual", " MB"},
    {"AvailableVirtual", " MB"},
    {"PageFileInitialSize", " MB"},
    {"TotalCapacity", " KB"},
    {"TotalFreeSpace", " KB"},
    {"FreeSpaceAvailableToUser", " KB"},
    {"CurrentUsage", "%"},
};

DWORD ToDword(const QxStr& text) { return static_cast<DWORD>(ParseLong(text)); }

// Sizes are saved as signed decimal text, so they are read back the same way.
std::uint64_t ToNumber64(const QxStr& text) {
  return static_cast<std::uint64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

}  // namespace

QxStr QxGetValueUnit(std::string_view key) {
  for (const UnitRow& row : kUnits) {
    if (row.key == key) return QxStr(row.unit);
  }
  return {};
}

bool QxSysInfo::Collect() {
  win_nt_ = QwIsNT();
  PublishValues();
  return true;
}

void QxSysInfo::PublishValues() {
  Rewind();
  collected_ = true;
}

bool QxSysInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  if (std::optional<QxKVList> section = FindSection(name, sections)) SetAllValues(*section);
  Rewind();
  collected_ = true;
  return true;
}

bool QxSysInfo::Save(const QxStr& name, QxKVListMap& sections) {
  sections.emplace(name, values_);
  return true;
}

bool QxSysInfo::GetFirst(QxSysValue& value) {
  Rewind();
  return GetNext(value);
}

bool QxSysInfo::GetNext(QxSysValue& value) {
  if (!collected_) return false;
  if (cursor_ == values_.end()) {
    Rewind();
    return false;
  }
  value = {name_, cursor_->first, cursor_->second, QxGetValueUnit(cursor_->first)};
  ++cursor_;
  return true;
}

std::optional<QxKVList> QxSysInfo::FindSection(std::string_view name, const QxKVListMap& sections) {
  const auto found = sections.find(name);
  if (found == sections.end()) return std::nullopt;
  return found->second;
}

void QxSysInfo::ClearValues() {
  values_.clear();
  cursor_ = values_.end();
}

void QxSysInfo::SetAllValues(QxKVList values) {
  values_ = std::move(values);
  cursor_ = values_.end();
}

bool QxSysInfo::AddNumber64(QxStr key, std::uint64_t number) {
  return AddValue(std::move(key), QxStr::Format("%lld", static_cast<long long>(number)));
}

void QxSysInfo::RemoveValue(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  if (cursor_ == found) ++cursor_;
  values_.erase(found);
}

std::optional<QxStr> QxSectionReader::Find(std::string_view key) const {
  return section_ ? section_->GetValue(key) : std::nullopt;
}

std::optional<QxStr> QxSectionReader::FindRequired(std::string_view key) const {
  std::optional<QxStr> text = Find(key);
  if (!text) QxRaiseError(kErrReadObject, set_.GetName(), QxStr(key));
  return text;
}

bool QxSectionReader::Require(std::string_view key, QxStr& field) const {
  const std::optional<QxStr> text = FindRequired(key);
  if (text) field = *text;
  return text.has_value();
}

bool QxSectionReader::Require(std::string_view key, DWORD& field) const {
  const std::optional<QxStr> text = FindRequired(key);
  if (text) field = ToDword(*text);
  return text.has_value();
}

bool QxSectionReader::Require(std::string_view key, std::uint64_t& field) const {
  const std::optional<QxStr> text = FindRequired(key);
  if (text) field = ToNumber64(*text);
  return text.has_value();
}

void QxSectionReader::Take(std::string_view key, QxStr& field) const {
  if (const std::optional<QxStr> text = Find(key)) field = *text;
}

void QxSectionReader::Take(std::string_view key, DWORD& field) const {
  if (const std::optional<QxStr> text = Find(key)) field = ToDword(*text);
}

void QxSectionReader::Take(std::string_view key, std::uint64_t& field) const {
  if (const std::optional<QxStr> text = Find(key)) field = ToNumber64(*text);
}
