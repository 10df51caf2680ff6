// Handles on the elements of an XML tree: a plain handle, a depth-first walk over a subtree, and
// a list of found elements. A handle never owns its element: copying or dropping one frees
// nothing, and it dangles once the tree is cleared or the element deleted. On an invalid handle
// every getter gives an empty result and every edit does nothing and fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_attr.h"
#include "cross/util/xml/xml_records.h"

enum class XmlText { kPlain, kCData };
enum class XmlEscape { kNo, kYes };
// Whether each element starts with blanks for its depth.
enum class XmlIndent { kNo, kYes };

class QwXMLNodeEnum;
class QwXMLNodeList;

// Names and texts come and go in ANSI. Names compare exactly, letter case included.
class QwXMLNode {
 public:
  QwXMLNode() = default;
  explicit QwXMLNode(QwXMLNodeRecord* element) : element_(element) {}

  QxStr GetName() const;
  // Empty when there is no text. Only the ANSI form has "%PROVIDERID%" expanded.
  QxStr GetText() const;
  std::wstring GetTextW() const;
  QwXMLNodeEnum EnumNodes() const;
  QwXMLAttrEnum EnumAttributes() const { return QwXMLAttrEnum(element_); }
  // The value with "%PROVIDERID%" expanded; none when the attribute is missing.
  std::optional<QxStr> QueryAttribute(std::string_view name) const;
  QxStr GetAttribute(std::string_view name) const { return QueryAttribute(name).value_or(""); }
  // A plain handle on the element that this one stands on.
  QwXMLNode GetNode() const { return QwXMLNode(element_); }
  // The children of that name in document order. False, leaving the list as it was, for none.
  bool FindChildren(std::string_view name, QwXMLNodeList& list) const;
  bool IsValid() const { return element_ != nullptr; }
  // The sibling after `child`, or the first child for an invalid `child`.
  QwXMLNode GetNextChild(const QwXMLNode& child) const;
  QwXMLNode GetFirstChild() const;
  QwXMLNode GetParent() const;
  bool IsCData() const { return element_ && element_->cdata; }

  QwXMLNode AddChildWithText(std::string_view name, std::string_view text, XmlText form);
  // The new last child.
  QwXMLNode AddChild(std::string_view name);
  bool SetName(std::string_view name);
  bool SetText(std::string_view text, XmlText form);
  // Frees the element with its subtree; this handle becomes invalid, and every other on them
  // dangles.
  bool Delete();
  // True also when there was no such child.
  bool DeleteChildren(std::string_view name);
  // An attribute that is there keeps its place in the order and takes the new value.
  QwXMLAttr SetAttribute(std::string_view name, std::string_view value);
  bool RemoveAttribute(std::string_view name);
  void RemoveAllAttributes();
  // The element and its subtree as XML text with CR LF line ends, as a file would have them, and
  // indented unless that is turned off; none for an invalid handle. Indentation grows with the
  // square of the depth, so what is copied, rather than read by people, goes without it.
  std::optional<QxStr> GetXml(XmlEscape escape, XmlIndent indent = XmlIndent::kYes) const;

  QwXMLNodeRecord* GetRecord() const { return element_; }

 protected:
  QwXMLNodeRecord* element_ = nullptr;
};

// Walks the subtree below a start element depth first, in document order. The start element is
// the current one before the first Next.
class QwXMLNodeEnum : public QwXMLNode {
 public:
  QwXMLNodeEnum() = default;
  explicit QwXMLNodeEnum(QwXMLNodeRecord* start);

  bool Next();
  // To the next sibling of the current element. False at the start element, and at the last
  // sibling, where it stays.
  bool NextSibling();
  // To the next unvisited child of the current element.
  bool FirstChild();
  void Reset();
  // 0 at the start element; -1 without one.
  int GetDepth() const { return static_cast<int>(frames_.size()) - 1; }

 private:
  struct QwXMLEnumFrame {
    QwXMLNodeRecord* element;
    QwXMLNodeRecord* last_visited;
  };

  bool Enter(QwXMLEnumFrame& frame);

  QwXMLNodeRecord* start_ = nullptr;
  std::vector<QwXMLEnumFrame> frames_;
};

// The elements that a search found. Stands on no element until the first Next.
class QwXMLNodeList : public QwXMLNode {
 public:
  void Attach(std::vector<QwXMLNodeRecord*> items);
  void Clear() { *this = QwXMLNodeList(); }
  // False once every item was taken.
  bool Next();
  std::size_t GetCount() const { return items_.size(); }
  // How many items Next took.
  std::size_t GetIndex() const { return index_; }
  void Reset();
  QwXMLNodeRecord* GetItem(std::size_t index) const { return items_[index]; }

 private:
  std::vector<QwXMLNodeRecord*> items_;
  std::size_t index_ = 0;
};
