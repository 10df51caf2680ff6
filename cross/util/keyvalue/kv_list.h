// Key/value lists of text, named sections of them, and their key=value text format.
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "cross/util/keyvalue/stream.h"
#include "cross/util/text/qx_str.h"

enum class Overwrite { kNo, kYes };
enum class LineEnd { kLf, kCrLf };

// Keys ignore letter case and are walked in that order. Numbers are kept as decimal text, and
// booleans as "1" and "0".
class QxKVList : public std::map<QxStr, QxStr, iTCHAR_less> {
 public:
  using map::map;

  // An empty value is no number, and a negative one no unsigned number.
  std::optional<QxStr> GetValue(std::string_view key) const;
  std::optional<long> GetLong(std::string_view key) const;
  std::optional<unsigned long> GetULong(std::string_view key) const;
  std::optional<bool> GetBool(std::string_view key) const;

  // Adding never overwrites: false when the key is there.
  bool AddValue(QxStr key, QxStr value);
  bool AddLong(QxStr key, long value) { return AddValue(std::move(key), ToText(value)); }
  bool AddULong(QxStr key, unsigned long value) { return AddValue(std::move(key), ToText(value)); }
  bool AddBool(QxStr key, bool value) { return AddLong(std::move(key), value); }

  // Setting replaces the value, and the key's spelling with it.
  void SetValue(QxStr key, QxStr value);
  void SetLong(QxStr key, long value) { SetValue(std::move(key), ToText(value)); }
  void SetULong(QxStr key, unsigned long value) { SetValue(std::move(key), ToText(value)); }
  void SetBool(QxStr key, bool value) { SetLong(std::move(key), value); }

  // Indexed entries have keys such as "0007", or "Drive0007" with a prefix.
  static QxStr IndexedKey(int index, const QxStr& prefix = {});
  std::optional<QxStr> GetIndexedValue(int index, const QxStr& prefix = {}) const {
    return GetValue(IndexedKey(index, prefix));
  }
  std::optional<long> GetIndexedLong(int index, const QxStr& prefix = {}) const {
    return GetLong(IndexedKey(index, prefix));
  }
  std::optional<unsigned long> GetIndexedULong(int index, const QxStr& prefix = {}) const {
    return GetULong(IndexedKey(index, prefix));
  }
  std::optional<bool> GetIndexedBool(int index, const QxStr& prefix = {}) const {
    return GetBool(IndexedKey(index, prefix));
  }
  bool AddIndexedValue(int index, QxStr value, const QxStr& prefix = {}) {
    return AddValue(IndexedKey(index, prefix), std::move(value));
  }
  bool AddIndexedLong(int index, long value, const QxStr& prefix = {}) {
    return AddLong(IndexedKey(index, prefix), value);
  }
  bool AddIndexedULong(int index, unsigned long value, const QxStr& prefix = {}) {
    return AddULong(IndexedKey(index, prefix), value);
  }
  bool AddIndexedBool(int index, bool value, const QxStr& prefix = {}) {
    return AddBool(IndexedKey(index, prefix), value);
  }
  // Erases from the lowest index that is there up to the first gap.
  void RemoveIndexed(const QxStr& prefix);
  void RemoveAllIndexed() { RemoveIndexed({}); }

  void Merge(const QxKVList& other, Overwrite overwrite);
  void RemoveKeys(const QxKVList& other);

  // Reads lines up to the next "[section]". A line without "=" becomes a key without a value, and
  // so does every line once a key repeats, so that no line of such a text is lost.
  void Read(QxStream& stream);
  void Write(QxStream& stream, LineEnd line_end = LineEnd::kLf) const;

 private:
  static QxStr ToText(long value) { return QxStr::Format("%ld", value); }
  static QxStr ToText(unsigned long value) { return QxStr::Format("%lu", value); }
};

class QxKVListMap : public std::map<QxStr, QxKVList, iTCHAR_less> {
 public:
  using map::map;

  std::optional<QxStr> GetValue(std::string_view section, std::string_view key) const;

  // Of two sections with one name the first stays; lines before any section are dropped.
  void Read(QxStream& stream);
};

// How Read tells a section's header, a line that starts with "[" once its line end is gone, and
// the name that the header gives.
bool QxIsSectionHeader(std::string_view line);
QxStr QxSectionName(std::string_view header);
