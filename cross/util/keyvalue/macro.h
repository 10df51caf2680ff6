// Tables of macros such as "%USERNAME%" and their values, which rewrite texts both ways: expanding
// puts the values in, and reversing puts the names back, so that a path can be stored in a form
// that holds on any machine.
#pragma once

#include "cross/util/keyvalue/kv_list.h"

enum class MacroDirection { kExpand, kReverse };

// Key = the macro's name with its percent signs, value = its text.
class QxMacro : public QxKVList {
 public:
  using QxKVList::QxKVList;

  // These rewrite `text` in place, and are true when they replaced anything.
  bool Expand(QxStr& text) const { return ExpandEx(text, MacroDirection::kExpand); }
  bool Unexpand(QxStr& text) const { return ExpandEx(text, MacroDirection::kReverse); }

  // The entries apply one after the other in the order of their names, letter case ignored both
  // in that order and in the search. So a value that holds a later macro's name is expanded too,
  // and in reverse the value of an earlier macro is found first.
  bool ExpandEx(QxStr& text, MacroDirection direction) const;
};

// The table that the expansion of issue macros builds each time.
class QxContextMacro : public QxMacro {
 public:
  using QxMacro::QxMacro;
};
