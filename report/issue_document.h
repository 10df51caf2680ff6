// The issue document: an issue report in memory, as the upload attributes and the CIM instances
// that describe the machine. Class, instance and property names compare ignoring letter case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

// The VALUE attribute that marks a value written in Base64.
inline constexpr char kEncodeAttribute[] = "zkcEncode";
inline constexpr char kEncodeBase64[] = "base64";

// Orders texts by their bytes, letter case included.
struct ByteOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a < b; }
};

struct QxCimProperty {
  // Replaces the value; a Base64 mark belonged to the old value, so it goes with it.
  void SetValue(QxStr new_value);

  QxStr name;
  QxStr type;
  QxStr value;
  // The value is XML or other text that the file holds as it stands, in a CDATA section.
  bool raw = false;
  // Further attributes of the VALUE element, in byte-wise order of their names.
  std::map<QxStr, QxStr, ByteOrder> valueAttributes;
};

using QxCimPropertyMap = std::map<QxStr, std::unique_ptr<QxCimProperty>, iTCHAR_less>;

struct QxCimInstance {
  // Keeps a property that is there already under that name, and discards the new one.
  bool AddProperty(std::unique_ptr<QxCimProperty> property);
  // Null when there is none.
  QxCimProperty* FindProperty(std::string_view name) const;
  bool RemoveProperty(std::string_view name) { return properties.erase(name) > 0; }

  QxStr host;
  std::vector<QxStr> namespaces;
  // The document indexes an instance by these two, so they are set before it is added.
  QxStr className;
  QxStr keyName;
  QxStr keyValue;
  QxStr instanceClassName;
  QxCimPropertyMap properties;

 private:
  friend class QxIssueDocument;
  std::uint64_t sequence_ = 0;  // Its place in the document's list.
};

using QxDisplayEntries = std::map<QxStr, std::unique_ptr<QxCimInstance>, iTCHAR_less>;

// Instances are kept in their file order and indexed by class and by instance name, so that a
// look-up costs the same in a report of ten instances and of ten thousand.
class QxIssueDocument {
 public:
  QxIssueDocument() = default;
  QxIssueDocument(const QxIssueDocument&) = delete;
  QxIssueDocument& operator=(const QxIssueDocument&) = delete;

  // The document owns the instance from then on.
  QxCimInstance& AddInstance(std::unique_ptr<QxCimInstance> instance);
  // The first instance of the class with that name, in list order; null when there is none.
  QxCimInstance* FindInstance(std::string_view class_name, std::string_view key_value) const;
  // Every instance of the class, in list order.
  std::span<QxCimInstance* const> GetClassInstances(std::string_view class_name) const;
  // The distinct class names, each spelt as its first instance spells it, in first-seen order.
  std::vector<QxStr> GetClassNames() const;

  bool RemoveInstance(const QxCimInstance& instance);
  // The number of instances removed.
  std::size_t RemoveClass(std::string_view class_name);

  const std::vector<std::unique_ptr<QxCimInstance>>& GetInstances() const { return instances_; }
  std::int32_t GetInstanceCount() const { return static_cast<std::int32_t>(instances_.size()); }

  QxStr path;
  QxStr userName;
  QxStr productId;
  QxStr productName;
  QxStr problemDescription;
  QxStr severity;
  QxStr timestamp;
  QxStr cimVersion;
  QxStr dtdVersion;
  QxStr xmlVersion;
  QxStr xmlEncoding;
  // The view specification's entries; only the edit session's document has them.
  QxDisplayEntries displayEntries;
  // Puts the next write of this document in its encoded form: every host and value in Base64.
  // The template that asks for it owns this document, so no other file is encoded by mistake.
  bool encode = false;

 private:
  struct ClassEntry {
    std::vector<QxCimInstance*> instances;
    // Equal names keep their insertion order, which is the list order.
    std::multimap<QxStr, QxCimInstance*, iTCHAR_less> by_key;
  };

  void Unindex(const QxCimInstance& instance);

  std::vector<std::unique_ptr<QxCimInstance>> instances_;
  std::map<QxStr, ClassEntry, iTCHAR_less> classes_;
  std::uint64_t next_sequence_ = 0;
};

// Class empty: the distinct classes; else the instance names of that class. Joined with ",".
QxStr QxListInstances(const QxIssueDocument& document, std::string_view class_name);

// False when there is no such instance. An instance without the property gives an empty value.
bool QxGetInstanceProperty(const QxIssueDocument& document, std::string_view class_name,
                           std::string_view instance, std::string_view property, QxStr& value);

// For callers that hold a document by pointer; nothing for a null one.
void QxFreeIssueDocument(std::unique_ptr<QxIssueDocument>& document);

// True when one of the first `count` entries, trimmed of blanks, equals the text ignoring case.
bool QxIsStringInList(std::span<const QxStr> list, std::size_t count, std::string_view text);
