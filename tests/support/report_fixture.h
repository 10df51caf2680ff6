// Small issue documents for the report's tests.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "report/issue_document.h"

struct PropertyFields {
  const char* name;
  const char* value;
  bool raw = false;
};

inline std::unique_ptr<QxCimInstance> MakeInstance(
    const QxStr& class_name, const QxStr& key, std::initializer_list<PropertyFields> properties) {
  auto instance = std::make_unique<QxCimInstance>();
  instance->host = "PC1";
  instance->namespaces = {"root", "dorvane"};
  instance->className = instance->instanceClassName = class_name;
  instance->keyName = class_name + "_Binding";
  instance->keyValue = key;
  for (const PropertyFields& fields : properties) {
    auto property = std::make_unique<QxCimProperty>();
    property->name = fields.name;
    property->type = "string";
    property->value = fields.value;
    property->raw = fields.raw;
    instance->AddProperty(std::move(property));
  }
  return instance;
}

// The header of the example report that the tests write.
inline void FillHeader(QxIssueDocument& document) {
  document.userName = "user1";
  document.productId = "Zkc User";
  document.productName = "velquay";
  document.problemDescription = "Printer does not print";
  document.severity = "2";
  document.timestamp = "20230315142530.000000+000";
  document.cimVersion = document.dtdVersion = "2.0";
}
