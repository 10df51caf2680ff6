#include "cross/util/textfiles/table_file.h"

#include <cstdio>
#include <ranges>

#include "cross/util/config/context.h"
#include "cross/util/files/replacement_file.h"
#include "cross/util/text/string_util.h"
#include "cross/util/textfiles/text_lines.h"

namespace {

constexpr std::size_t kMaxHeaderName = 31;

std::optional<QxTableHeader> ReadHeader(FILE* file, Encoding encoding) {
  const std::optional<QxStr> line = QxReadWholeLine(file, encoding);
  char name[kMaxHeaderName + 1];
  unsigned long number;
  if (!line || std::sscanf(line->c_str(), "%31s %lu\n", name, &number) != 2) return std::nullopt;
  return QxTableHeader{name, number};
}

std::optional<unsigned long> ReadTable(const QxStr& path, char delimiter, QxKVListMap& table,
                                       std::optional<std::string_view> name) {
  Encoding encoding = Encoding::kAnsi;
  const UniqueFile file = QwOpenTextFile(path, "r", &encoding);
  if (!file) return std::nullopt;
  unsigned long number = 0;
  if (name) {
    const std::optional<QxTableHeader> header = ReadHeader(file.Get(), encoding);
    if (!header || !EqualsNoCase(header->name, *name)) return std::nullopt;
    number = header->number;
  }
  QxReadTableRows(file.Get(), delimiter, table, encoding);
  return number;
}

}  // namespace

QxKVList QxSplitToList(std::string_view text, char delimiter) {
  QxKVList fields;
  int index = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); i += CharLength(text, i)) {
    if (text[i] != delimiter && text[i] != '\n') continue;
    fields.AddIndexedValue(index++, text.substr(start, i - start));
    start = i + 1;
  }
  if (start < text.size()) fields.AddIndexedValue(index, text.substr(start));
  return fields;
}

bool QxReadTableFile(const QxStr& path, char delimiter, QxKVListMap& table) {
  return ReadTable(path, delimiter, table, std::nullopt).has_value();
}

std::optional<unsigned long> QxReadTableFile(const QxStr& path, char delimiter, QxKVListMap& table,
                                             std::string_view name) {
  return ReadTable(path, delimiter, table, name);
}

void QxReadTableRows(FILE* file, char delimiter, QxKVListMap& table, Encoding encoding) {
  for (int row = 0; std::optional<QxStr> line = QxReadWholeLine(file, encoding); ++row) {
    // UTF-16 is read in binary, which keeps the carriage return that text mode drops.
    if (line->View().ends_with("\r\n")) *line = line->Slice(0, line->GetLength() - 2) + '\n';
    table.try_emplace(QxStr::Format("%08d", row), QxSplitToList(*line, delimiter));
  }
}

bool QxWriteTableFile(const QxStr& path, char delimiter, const QxKVListMap& table,
                      const std::optional<QxTableHeader>& header) {
  return QwReplaceFileWith(path, [&](const QxStr& beside) {
    Encoding encoding = ZkcGetEncoding();
    UniqueFile file = QwOpenTextFile(beside, "w", &encoding);
    if (!file) return false;
    const QxStr header_line =
        header ? QxStr::Format("%s %lu\n", header->name.c_str(), header->number) : QxStr();
    const bool written =
        QwWriteText(header_line, file.Get(), encoding) == header_line.GetLength() &&
        QxWriteTableRows(file.Get(), delimiter, table, encoding);
    return QxCloseWrittenFile(file) && written;
  });
}

bool QxWriteTableRows(FILE* file, char delimiter, const QxKVListMap& table, Encoding encoding) {
  for (const auto& [key, row] : table) {
    if (!QxWriteTableRow(file, delimiter, row, encoding)) return false;
  }
  return true;
}

bool QxWriteTableRow(FILE* file, char delimiter, const QxKVList& row, Encoding encoding) {
  const QxStr line = JoinTexts(row | std::views::values, std::string_view(&delimiter, 1)) + '\n';
  return QwWriteText(line, file, encoding) == line.GetLength();
}
