#include "cross/util/keyvalue/macro.h"

#include "cross/util/text/string_util.h"

bool QxMacro::ExpandEx(QxStr& text, MacroDirection direction) const {
  bool changed = false;
  for (const auto& [name, value] : *this) {
    const bool reverse = direction == MacroDirection::kReverse;
    changed |= QwStrReplace(text, reverse ? value : name, reverse ? name : value, Occurrences::kAll,
                            Case::kIgnore);
  }
  return changed;
}
