// Handles on the attributes of an XML element. A handle never owns its record: it dangles once
// the tree is cleared or the attribute is replaced or removed.
#pragma once

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_records.h"

class QwXMLAttr {
 public:
  QwXMLAttr() = default;
  explicit QwXMLAttr(QwXMLAttrRecord* attribute) : attribute_(attribute) {}

  // Both empty on an empty handle. The value has "%PROVIDERID%" expanded.
  QxStr GetName() const;
  QxStr GetValue() const;
  QwXMLAttr Clone() const { return QwXMLAttr(attribute_); }

 protected:
  QwXMLAttrRecord* attribute_ = nullptr;
};

// Stands on no attribute until the first Next.
class QwXMLAttrEnum : public QwXMLAttr {
 public:
  QwXMLAttrEnum() = default;
  explicit QwXMLAttrEnum(QwXMLNodeRecord* element) : element_(element) {}

  // False at the end, and for an enumerator without an element.
  bool Next();

 private:
  QwXMLNodeRecord* element_ = nullptr;
  bool started_ = false;
};
