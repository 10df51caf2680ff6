/*
 * Keeps the records, names and texts of a document in one private heap and links them into a tree.
 * Elements and attributes come from stores that reuse freed records before cutting new ones from
 * blocks, while texts are single allocations. Creating a record doesn't link it: the free
 * functions at the end do that, and they neither allocate nor free. So removal takes two steps,
 * first unlinking and then freeing through the document that made the record.
 */
#include "cross/util/xml/xml_records.h"

#include <cstring>
#include <new>

#include "cross/util/xml/xml_error.h"

namespace {

// Records cut from one block of the heap.
constexpr std::size_t kRecordsPerBlock = 256;

}  // namespace

std::unique_ptr<QwXMLDocument> QwXMLDocument::Create() {
  // A tree belongs to one thread at a time, so its heap needs no lock.
  const HANDLE heap = HeapCreate(HEAP_NO_SERIALIZE, 0, 0);
  if (!heap) {
    QwXMLSetError(kXmlOutOfMemory);
    return nullptr;
  }
  std::unique_ptr<QwXMLDocument> document(new (std::nothrow) QwXMLDocument(heap));
  if (!document) {
    // No document exists yet that would destroy the heap.
    HeapDestroy(heap);
    QwXMLSetError(kXmlOutOfMemory);
  }
  return document;
}

// Names, texts and records all lie in this heap, so none is freed singly. The views in names_ are
// destroyed just after it, which doesn't touch the bytes they point at.
QwXMLDocument::~QwXMLDocument() { HeapDestroy(heap_); }

void* QwXMLDocument::Allocate(std::size_t size) {
  void* const block = HeapAlloc(heap_, 0, size);
  if (!block) QwXMLSetError(kXmlOutOfMemory);
  return block;
}

// Takes the record freed last, else the next of the current block, else the first of a new block:
// with none freed, the 257th request allocates again. Blocks go back only with the heap.
template <typename Record>
Record* QwXMLDocument::NewRecord(RecordStore<Record>& store) {
  Record* record = store.freed;
  if (record) {
    std::memcpy(&store.freed, record, sizeof store.freed);
  } else {
    if (store.next == store.end) {
      auto* const block = static_cast<Record*>(Allocate(kRecordsPerBlock * sizeof(Record)));
      if (!block) return nullptr;
      store.next = block;
      store.end = block + kRecordsPerBlock;
    }
    record = store.next++;
  }
  // Clears the link and old contents of a reused record as well as the unset bytes of a new block.
  // Callers count on null pointers and zero counts.
  std::memset(record, 0, sizeof(Record));
  return record;
}

// The link overwrites the record's first bytes, so nothing may be read from the record afterwards.
template <typename Record>
void QwXMLDocument::FreeRecord(RecordStore<Record>& store, Record* record) {
  static_assert(sizeof(Record) >= sizeof(Record*));
  std::memcpy(record, &store.freed, sizeof store.freed);
  store.freed = record;
}

QwXMLNodeRecord* QwXMLDocument::NewElement(std::string_view name) {
  const char* const interned = InternName(name);
  if (!interned) return nullptr;
  auto* const element = NewRecord(elements_);
  if (!element) return nullptr;
  element->document = this;
  element->name = interned;
  return element;
}

QwXMLAttrRecord* QwXMLDocument::NewAttribute(std::string_view name, std::string_view value) {
  const char* const interned = InternName(name);
  if (!interned) return nullptr;
  char* const copy = CopyText(value);
  if (!copy) return nullptr;
  auto* const attribute = NewRecord(attributes_);
  if (!attribute) {
    FreeText(copy);
    return nullptr;
  }
  attribute->name = interned;
  attribute->value = copy;
  return attribute;
}

// The set holds views, so a new key must point at the heap's copy and not at the caller's text,
// which may be gone later. A name in the table stays until the document goes, as several records
// may share it.
const char* QwXMLDocument::InternName(std::string_view name) {
  if (const auto found = names_.find(name); found != names_.end()) return found->data();
  char* const copy = CopyText(name);
  if (!copy) return nullptr;
  try {
    return names_.emplace(copy, name.size()).first->data();
  } catch (const std::bad_alloc&) {
    FreeText(copy);
    QwXMLSetError(kXmlOutOfMemory);
    return nullptr;
  }
}

char* QwXMLDocument::CopyText(std::string_view text) {
  auto* const copy = static_cast<char*>(Allocate(text.size() + 1));
  if (copy) {
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
  }
  return copy;
}

void QwXMLDocument::FreeText(char* text) {
  if (text) HeapFree(heap_, 0, text);
}

void QwXMLDocument::FreeAttribute(QwXMLAttrRecord* attribute) {
  FreeText(attribute->value);
  FreeRecord(attributes_, attribute);
}

void QwXMLDocument::FreeElement(QwXMLNodeRecord* element) {
  // Leaf by leaf rather than by recursion, so that no depth of nesting can exhaust the stack.
  for (QwXMLNodeRecord* node = element;;) {
    while (node->first_child) node = node->first_child;
    if (node == element) break;
    QwXMLNodeRecord* const parent = node->parent;
    // The parent's last_child and child_count go stale here, since it is about to be freed too.
    // For a with children b and c, and d below b, the order is d, b, c, a.
    parent->first_child = node->next;
    FreeElementRecord(node);
    node = parent;
  }
  FreeElementRecord(element);
}

void QwXMLDocument::FreeElementRecord(QwXMLNodeRecord* element) {
  FreeText(element->text);
  for (QwXMLAttrRecord* attribute = element->attributes.first; attribute;) {
    QwXMLAttrRecord* const next = attribute->next;
    FreeAttribute(attribute);
    attribute = next;
  }
  FreeRecord(elements_, element);
}

void AppendChild(QwXMLNodeRecord* parent, QwXMLNodeRecord* child) {
  child->parent = parent;
  child->previous = parent->last_child;
  child->next = nullptr;
  (parent->last_child ? parent->last_child->next : parent->first_child) = child;
  parent->last_child = child;
  ++parent->child_count;
}

void UnlinkElement(QwXMLNodeRecord* element) {
  QwXMLNodeRecord* const parent = element->parent;
  if (!parent) {
    // Without a parent the element is the root or stands outside the tree; in the second case the
    // document keeps its root.
    if (element->document->root == element) element->document->root = nullptr;
    return;
  }
  (element->previous ? element->previous->next : parent->first_child) = element->next;
  (element->next ? element->next->previous : parent->last_child) = element->previous;
  --parent->child_count;
  element->parent = element->previous = element->next = nullptr;
}

QwXMLAttrRecord* FindAttribute(const QwXMLNodeRecord* element, std::string_view name) {
  for (QwXMLAttrRecord* attribute = element->attributes.first; attribute;
       attribute = attribute->next) {
    if (attribute->name == name) return attribute;
  }
  return nullptr;
}

void AppendAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* attribute) {
  QwXMLAttrList& list = element->attributes;
  attribute->previous = list.last;
  attribute->next = nullptr;
  (list.last ? list.last->next : list.first) = attribute;
  list.last = attribute;
  ++list.count;
}

// The count stays, as one record takes the place of another: a, b, c with b replaced by x gives a,
// x, c.
void ReplaceAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* old,
                      QwXMLAttrRecord* replacement) {
  QwXMLAttrList& list = element->attributes;
  replacement->previous = old->previous;
  replacement->next = old->next;
  (old->previous ? old->previous->next : list.first) = replacement;
  (old->next ? old->next->previous : list.last) = replacement;
  old->previous = old->next = nullptr;
}

// The record and its value stay allocated until FreeAttribute gets them.
void UnlinkAttribute(QwXMLNodeRecord* element, QwXMLAttrRecord* attribute) {
  QwXMLAttrList& list = element->attributes;
  (attribute->previous ? attribute->previous->next : list.first) = attribute->next;
  (attribute->next ? attribute->next->previous : list.last) = attribute->previous;
  --list.count;
  attribute->previous = attribute->next = nullptr;
}
