// The plain records of an XML document in memory, and the document that owns them. Every text in
// them is UTF-8. Outside this folder they are reached through the handles of xml_node.h.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

class QwXMLDocument;

struct QwXMLAttrRecord {
  const char* name;  // Held by the document's table of names.
  char* value;
  QwXMLAttrRecord* previous;
  QwXMLAttrRecord* next;
};

struct QwXMLAttrList {
  std::uint32_t count;
  QwXMLAttrRecord* first;
  QwXMLAttrRecord* last;
};

struct QwXMLNodeRecord {
  QwXMLDocument* document;
  const char* name;  // Held by the document's table of names.
  char* text;        // Null for none.
  bool cdata;
  QwXMLAttrList attributes;
  std::uint32_t child_count;
  QwXMLNodeRecord* parent;
  QwXMLNodeRecord* first_child;
  QwXMLNodeRecord* previous;
  QwXMLNodeRecord* next;
  QwXMLNodeRecord* last_child;
};

// Owns every record of one document in a heap of its own, so that a whole tree goes at once and a
// report of many elements pays no lock per allocation. Element and attribute records are many and
// of two sizes, so they are cut from larger blocks, and a freed one serves the next of its kind.
// Element and attribute names repeat throughout a report, so each is kept once. The allocating
// members record XML error 1 and return null when memory runs out.
class QwXMLDocument {
 public:
  // Null when there is no memory for it.
  static std::unique_ptr<QwXMLDocument> Create();
  QwXMLDocument(const QwXMLDocument&) = delete;
  QwXMLDocument& operator=(const QwXMLDocument&) = delete;
  ~QwXMLDocument();

  QwXMLNodeRecord* NewElement(std::string_view name);
  QwXMLAttrRecord* NewAttribute(std::string_view name, std::string_view value);
  const char* InternName(std::string_view name);
  char* CopyText(std::string_view text);
  void FreeText(char* text);
  void FreeAttribute(QwXMLAttrRecord* attribute);
  // Frees the element with its whole subtree; the caller has unlinked it.
  void FreeElement(QwXMLNodeRecord* element);

  // From the XML declaration; none when the document had none.
  std::optional<std::string> version;
  std::optional<std::string> encoding;
  QwXMLNodeRecord* root = nullptr;

 private:
  // The records of one kind: the rest of the block they are cut from, and those freed since.
  template <typename Record>
  struct RecordStore {
    Record* next = nullptr;
    Record* end = nullptr;
    Record* freed = nullptr;  // Linked through their first pointer.
  };

  explicit QwXMLDocument(HANDLE heap) : heap_(heap) {}
  void* Allocate(std::size_t size);
  // Zeroed.
  template <typename Record>
  Record* NewRecord(RecordStore<Record>& store);
  template <typename Record>
  static void FreeRecord(RecordStore<Record>& store, Record* record);
  void FreeElementRecord(QwXMLNodeRecord* element);

  HANDLE heap_;
  RecordStore<QwXMLNodeRecord> elements_;
  RecordStore<QwXMLAttrRecord> attributes_;
  std::unordered_set<std::string_view> names_;
};

// Linking. None of these allocates.
void AppendChild(QwXMLNodeRecord* parent, QwXMLNodeRecord* child);
// Takes the element out of its parent's children, or out of the document when it is the root.
void UnlinkElement(QwXMLNodeRecord* element);
QwXMLAttrRecord* FindAttribute(const QwXMLNodeRecord* element, std::string_view name);
void AppendAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* attribute);
// Puts `replacement` where `old` stands and gives `old` back, unlinked.
void ReplaceAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* old, QwXMLAttrRecord* replacement);
void UnlinkAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* attribute);
