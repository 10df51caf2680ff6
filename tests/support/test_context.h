// A context of the test's own: while it lives, no thread has a context until the test makes one.
#pragma once

#include <initializer_list>
#include <utility>

#include "cross/util/config/context.h"

// Make it before a TestRegistry: it first fills the directory macros' process-wide tables from
// the real registry, since they are never filled again once they hold something.
class TestContext {
 public:
  // The values, if any, go into the calling thread's new context.
  explicit TestContext(std::initializer_list<std::pair<const char*, QxStr>> values = {});
  TestContext(const TestContext&) = delete;
  ~TestContext();

  // In "ZkcContext", or in another section, which is made when missing.
  void Set(const QxStr& key, const QxStr& value) const;
  void Set(const QxStr& section, const QxStr& key, const QxStr& value) const;

 private:
  ZkcContextTable saved_;
};
