// The view specification: how a page shows an issue report. For each class it gives a display
// name, the kind of user who may see it, the classes shown with it, whether an analyst must look
// at it, and the same for its properties. Its entries live in the session's document.
#pragma once

#include <string_view>

#include "cross/util/text/qx_str.h"
#include "report/issue_document.h"

// 0 when read, 3 when not, with the reason in `error`; the entries read before a fault stay.
int QxReadViewSpec(const QxStr& path, QxIssueDocument& document, QxStr& error);

// What the entries say of the document's classes. Without an entry, a class is shown under its
// own name to every kind of user, with every property.
class QxDisplayView {
 public:
  explicit QxDisplayView(const QxIssueDocument& document) : document_(document) {}

  QxStr GetSectionDisplayName(std::string_view section) const;
  QxStr GetKeyDisplayName(std::string_view section, std::string_view key) const;
  QxStr GetCompatibleClasses(std::string_view section) const;
  QxStr GetSectionVisibility(std::string_view section) const;
  QxStr GetKeyVisibility(std::string_view section, std::string_view key) const;
  bool IsSectionRequired(std::string_view section) const;
  // The classes that have an "AnalystRequired" entry, whatever its value, in name order.
  QxStr GetRequiredSections() const;
  // The document's classes that a user of the type may see, required ones first, leaving out
  // those shown with a class met before them.
  QxStr GetDisplaySections(std::string_view type) const;
  // The properties of the section's first instance that a user of the type may see.
  QxStr GetDisplayKeys(std::string_view section, std::string_view type) const;

 private:
  const QxCimInstance* FindEntry(std::string_view section) const;
  // The value of an entry's property; none without the entry or the property.
  const QxStr* FindValue(std::string_view section, std::string_view property) const;

  const QxIssueDocument& document_;
};
