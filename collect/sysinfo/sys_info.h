// One named set of facts about the machine, and the base of every collector: it collects its
// values, publishes them, walks them, and saves them to and loads them from named sections.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

// The categories of facts. A set's type id is one of them; a tree is built from a mask of them, in
// which kSysInfoAll stands for every category, and a search for kSysInfoAll finds any set.
inline constexpr DWORD kSysInfoAll = 0x1;
inline constexpr DWORD kSysInfoOs = 0x2;
inline constexpr DWORD kSysInfoMemory = 0x4;
inline constexpr DWORD kSysInfoDrive = 0x8;
inline constexpr DWORD kSysInfoUser = 0x10;
inline constexpr DWORD kSysInfoProcessor = 0x20;
inline constexpr DWORD kSysInfoPrinter = 0x40;
inline constexpr DWORD kSysInfoNetwork = 0x80;
inline constexpr DWORD kSysInfoDataCollection = 0x100;
inline constexpr DWORD kSysInfoRunningApp = 0x200;
inline constexpr DWORD kSysInfoEnvironment = 0x400;

// One value as a walk gives it out.
struct QxSysValue {
  QxStr set_name;
  QxStr key;
  QxStr value;
  QxStr unit;  // empty when the key has none
};

// The unit that follows a value of this key, such as " MB"; the key's case counts.
QxStr QxGetValueUnit(std::string_view key);

class QxSysInfoCollection;

class QxSysInfo {
 public:
  explicit QxSysInfo(QxStr name, DWORD type_id = 0) : name_(std::move(name)), type_id_(type_id) {}
  QxSysInfo(const QxSysInfo&) = delete;
  QxSysInfo& operator=(const QxSysInfo&) = delete;
  virtual ~QxSysInfo() = default;

  const QxStr& GetName() const { return name_; }
  DWORD GetTypeId() const { return type_id_; }
  bool IsCollected() const { return collected_; }
  bool IsWinNT() const { return win_nt_; }
  const QxKVList& GetValues() const { return values_; }

  // Collectors ask Windows here, then publish. False only where a collector says it can fail.
  virtual bool Collect();
  // Turns the collector's fields into its values, and marks the set collected.
  virtual void PublishValues();
  // The set's values under `name`, or the collector's fields from them. A collector records the
  // first required key that is missing and answers false.
  virtual bool Load(const QxStr& name, const QxKVListMap& sections);
  // Adds the values as section `name`; a section of that name already there stays.
  virtual bool Save(const QxStr& name, QxKVListMap& sections);

  // In key order. After the last value a walk answers false once and starts again.
  virtual bool GetFirst(QxSysValue& value);
  virtual bool GetNext(QxSysValue& value);

  virtual void SetWinNT(bool win_nt) { win_nt_ = win_nt; }

  // Null for a plain set, so that a search can descend into collections.
  virtual QxSysInfoCollection* AsCollection() { return nullptr; }

  // A copy of the section of that name, the case of the name ignored.
  static std::optional<QxKVList> FindSection(std::string_view name, const QxKVListMap& sections);

 protected:
  void SetCollected(bool collected) { collected_ = collected; }
  void Rewind() { cursor_ = values_.begin(); }

  // Every change of the values goes through these, so that the walk's cursor stays valid.
  void ClearValues();
  void SetAllValues(QxKVList values);
  bool AddValue(QxStr key, QxStr value) {
    return values_.AddValue(std::move(key), std::move(value));
  }
  bool AddNumber(QxStr key, long number) { return values_.AddLong(std::move(key), number); }
  bool AddNumber64(QxStr key, std::uint64_t number);
  void RemoveValue(std::string_view key);

 private:
  QxStr name_;
  DWORD type_id_;
  QxKVList values_;
  QxKVList::const_iterator cursor_ = values_.end();
  bool collected_ = false;
  bool win_nt_ = true;
};

// Reads a saved section into a collector's fields. A required key that is missing is recorded
// with the set's name; a missing optional one leaves its field as it is.
class QxSectionReader {
 public:
  QxSectionReader(const QxSysInfo& set, std::optional<QxKVList> section)
      : set_(set), section_(std::move(section)) {}

  bool Require(std::string_view key, QxStr& field) const;
  bool Require(std::string_view key, DWORD& field) const;
  bool Require(std::string_view key, std::uint64_t& field) const;
  void Take(std::string_view key, QxStr& field) const;
  void Take(std::string_view key, DWORD& field) const;
  void Take(std::string_view key, std::uint64_t& field) const;

 private:
  std::optional<QxStr> Find(std::string_view key) const;
  std::optional<QxStr> FindRequired(std::string_view key) const;

  const QxSysInfo& set_;
  std::optional<QxKVList> section_;
};
