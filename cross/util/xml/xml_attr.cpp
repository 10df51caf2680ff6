#include "cross/util/xml/xml_attr.h"

#include "cross/util/xml/xml_text.h"

QxStr QwXMLAttr::GetName() const { return attribute_ ? AnsiFromStored(attribute_->name) : QxStr(); }

QxStr QwXMLAttr::GetValue() const {
  return attribute_ ? QwXMLExpandProviderId(AnsiFromStored(attribute_->value)) : QxStr();
}

bool QwXMLAttrEnum::Next() {
  if (!element_) return false;
  if (!started_) {
    started_ = true;
    attribute_ = element_->attributes.first;
  } else if (attribute_) {
    attribute_ = attribute_->next;
  }
  return attribute_ != nullptr;
}
