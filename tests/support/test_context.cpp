#include "tests/support/test_context.h"

#include "cross/util/folders/dir_macros.h"

TestContext::TestContext(std::initializer_list<std::pair<const char*, QxStr>> values) {
  QwGetDirExpansionTable();
  saved_ = ZkcExchangeContextTable({});
  for (const auto& [key, value] : values) Set(key, value);
}

TestContext::~TestContext() { ZkcExchangeContextTable(std::move(saved_)); }

void TestContext::Set(const QxStr& key, const QxStr& value) const {
  ZkcSetContextValue(key, value);
}

void TestContext::Set(const QxStr& section, const QxStr& key, const QxStr& value) const {
  ZkcMergeContext({{section, {{key, value}}}}, Overwrite::kYes, ReplaceSections::kNo);
}
