// Key/value text files, loaded from and saved to any location through a stream.
#pragma once

#include <optional>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/keyvalue/stream.h"
#include "cross/util/text/qx_str.h"

// Holds the file's lines without its comments. Loading reads any of the three text encodings;
// saving writes the context's.
class QxKvFile : public QxStream {
 public:
  QxKvFile() = default;
  explicit QxKvFile(const QxStr& path) { Load(path); }

  bool IsLoaded() const { return loaded_; }

  // A location that names no file fails without an error record. Leaves the stream at its start.
  bool Load(const QxStr& path);
  // At a file location the file is replaced whole or left as it was. An empty stream deletes it.
  bool Save(const QxStr& path);

 private:
  bool loaded_ = false;
};

// None when the file can't be loaded.
std::optional<QxKVListMap> QxLoadKVListMap(const QxStr& path);
// The one section of QxLoadKVListMap, read only as far as its end: a large file need not be held
// to give one value. Empty when the file has no such section; none when it can't be loaded.
std::optional<QxKVList> QxLoadKVSection(const QxStr& path, std::string_view section);
