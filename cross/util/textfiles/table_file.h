// Table files: rows of fields split by a one-character delimiter, below an optional header line
// of a name and a number.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"
#include "cross/util/textfiles/text_file.h"

struct QxTableHeader {
  QxStr name;
  unsigned long number = 0;
};

// The fields of a text under "0000", "0001"...: a field ends at the delimiter or a line feed, and
// empty fields count.
QxKVList QxSplitToList(std::string_view text, char delimiter);

// Rows go into the table under "00000000", "00000001"... by line; a row that is there stays.
// Without a name the file has no header; with one its header must carry that name (case
// ignored), and the header's number is the result. Fails when the file can't be opened.
bool QxReadTableFile(const QxStr& path, char delimiter, QxKVListMap& table);
std::optional<unsigned long> QxReadTableFile(const QxStr& path, char delimiter, QxKVListMap& table,
                                             std::string_view name);
void QxReadTableRows(FILE* file, char delimiter, QxKVListMap& table, Encoding encoding);

// Replaces the file whole in the context's encoding, or leaves it as it was. Rows and fields are
// written in key order.
bool QxWriteTableFile(const QxStr& path, char delimiter, const QxKVListMap& table,
                      const std::optional<QxTableHeader>& header = std::nullopt);
bool QxWriteTableRows(FILE* file, char delimiter, const QxKVListMap& table, Encoding encoding);
bool QxWriteTableRow(FILE* file, char delimiter, const QxKVList& row, Encoding encoding);
