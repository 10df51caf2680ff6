#include "cross/util/keyvalue/kv_list.h"

#include <algorithm>
#include <string>

#include "cross/util/diagnostics/trace.h"
#include "cross/util/text/string_util.h"

namespace {

std::string WithoutLineEnds(std::string_view line) {
  std::string kept(line);
  std::erase_if(kept, [](char ch) { return ch == '\r' || ch == '\n'; });
  return kept;
}

}  // namespace

bool QxIsSectionHeader(std::string_view line) { return WithoutLineEnds(line).starts_with('['); }

QxStr QxSectionName(std::string_view header) {
  const std::string line = WithoutLineEnds(header);
  std::string_view name = line;
  const std::size_t bracket = FindChar(name, ']');
  const std::size_t comment = FindChar(name, ';');
  if (comment != kNotFound && bracket < comment) name = name.substr(0, bracket);
  return QwStrTrimRight(QxTrimTrailingSpace(QwStrTrimLeft(name, '[')), ']');
}

std::optional<QxStr> QxKVList::GetValue(std::string_view key) const {
  const auto entry = find(key);
  if (entry == end()) return std::nullopt;
  return entry->second;
}

std::optional<long> QxKVList::GetLong(std::string_view key) const {
  const std::optional<QxStr> text = GetValue(key);
  if (!text || text->IsEmpty()) return std::nullopt;
  return ParseLong(*text);
}

std::optional<unsigned long> QxKVList::GetULong(std::string_view key) const {
  if (GetValue(key).value_or("").View().starts_with('-')) return std::nullopt;
  return GetLong(key);
}

std::optional<bool> QxKVList::GetBool(std::string_view key) const {
  const std::optional<long> number = GetLong(key);
  if (!number) return std::nullopt;
  return *number != 0;
}

bool QxKVList::AddValue(QxStr key, QxStr value) {
  return try_emplace(std::move(key), std::move(value)).second;
}

void QxKVList::SetValue(QxStr key, QxStr value) {
  erase(key);
  AddValue(std::move(key), std::move(value));
}

QxStr QxKVList::IndexedKey(int index, const QxStr& prefix) {
  return QxStr::Format("%s%04d", prefix.c_str(), index);
}

void QxKVList::RemoveIndexed(const QxStr& prefix) {
  std::optional<unsigned> lowest;
  for (const auto& [key, value] : *this) {
    if (key.GetLength() <= prefix.GetLength()) continue;
    const long index = ParseLong(key.View().substr(prefix.GetLength()));
    if (index < 0 || !EqualsNoCase(key, IndexedKey(index, prefix))) continue;
    lowest = std::min<unsigned>(index, lowest.value_or(index));
  }
  while (lowest && erase(IndexedKey(*lowest, prefix))) ++*lowest;
}

void QxKVList::Merge(const QxKVList& other, Overwrite overwrite) {
  if (&other == this) return;
  if (overwrite == Overwrite::kYes) RemoveKeys(other);
  insert(other.begin(), other.end());
}

void QxKVList::RemoveKeys(const QxKVList& other) {
  std::erase_if(*this, [&](const value_type& entry) { return other.contains(entry.first); });
}

void QxKVList::Read(QxStream& stream) {
  const QxStreamPos start = stream.GetPosition();
  QxStreamPos taken = start;
  bool whole_lines = false;
  while (const std::optional<std::string_view> raw_line = stream.ReadUntil("\n")) {
    const std::string_view line = QxTrimTrailingSpace(*raw_line);
    if (line.starts_with(';')) continue;
    if (line.starts_with('[')) {
      stream.SetPosition(taken);
      return;
    }
    if (!line.empty()) {
      const std::size_t equals = whole_lines ? kNotFound : FindChar(line, '=');
      const QxStr key = line.substr(0, equals);
      const QxStr value = equals == kNotFound ? "" : line.substr(equals + 1);
      if (AddValue(key, value) || equals == kNotFound) {
        QxTrace::TraceDetail(kTraceLibrary, "Value: <%s>=<%s>\n", key.c_str(), value.c_str());
      } else {
        whole_lines = true;
        clear();
        stream.SetPosition(start);
      }
    }
    taken = stream.GetPosition();
  }
}

void QxKVList::Write(QxStream& stream, LineEnd line_end) const {
  for (const auto& [key, value] : *this) {
    stream.Write(key);
    if (key.Find('=') == kNotFound) stream.Write("=");
    stream.Write(value);
    stream.Write(line_end == LineEnd::kCrLf ? "\r\n" : "\n");
  }
}

std::optional<QxStr> QxKVListMap::GetValue(std::string_view section, std::string_view key) const {
  const auto entry = find(section);
  return entry == end() ? std::nullopt : entry->second.GetValue(key);
}

void QxKVListMap::Read(QxStream& stream) {
  std::optional<QxStr> section;
  QxKVList values;
  const auto close_section = [&] {
    if (section) {
      QxTrace::TraceDetail(kTraceLibrary, "Insert: %s %zu\n", section->c_str(), values.size());
      try_emplace(*section, std::move(values));
    }
    values.clear();
  };
  while (const std::optional<std::string_view> raw_line = stream.ReadUntil("\n")) {
    if (raw_line->starts_with(';')) continue;
    if (QxIsSectionHeader(*raw_line)) {
      close_section();
      section = QxSectionName(*raw_line);
    } else {
      stream.SetPosition(stream.GetPosition() - raw_line->size());
      values.Read(stream);
    }
  }
  close_section();
}
