#include "report/view_spec.h"

#include <set>

#include "cross/util/text/string_util.h"
#include "cross/util/xml/xml_tree.h"
#include "report/issue_file_reader.h"

namespace {

constexpr std::string_view kEntryPrefix = "ZKCDisplay_";
constexpr char kEntriesPath[] = "/VIEWSPEC/VALUE.OBJECTWITHPATH";
constexpr char kClassVisibility[] = "ClassVisibility";
constexpr char kCompatibleClasses[] = "CompatibleClasses";
constexpr char kAnalystRequired[] = "AnalystRequired";
constexpr char kAll[] = "All";

bool IsVisibleFor(const QxStr& visibility, std::string_view type) {
  return EqualsNoCase(visibility, kAll) || EqualsNoCase(visibility, type);
}

}  // namespace

int QxReadViewSpec(const QxStr& path, QxIssueDocument& document, QxStr& error) {
  QwXMLTree tree;
  if (!tree.LoadFile(path, XmlTrim::kYes, IfMissing::kFail)) {
    error = tree.GetErrorReport().value_or("");
    return kIssueReadFailed;
  }
  QwXMLNodeList entries;
  if (!tree.FindNodes(kEntriesPath, entries)) {
    error = QxStr::Format("cannot find node \"%s\" in the xml file", kEntriesPath);
    return kIssueReadFailed;
  }
  while (entries.Next()) {
    auto entry = std::make_unique<QxCimInstance>();
    if (QxReadCimInstance(entries.GetNode(), *entry, error) != kIssueReadOk)
      return kIssueReadFailed;
    QxStr key = entry->className;
    // The first entry of a class stays.
    document.displayEntries.try_emplace(std::move(key), std::move(entry));
  }
  return kIssueReadOk;
}

const QxCimInstance* QxDisplayView::FindEntry(std::string_view section) const {
  const auto found = document_.displayEntries.find(QxStr(kEntryPrefix) + QxStr(section));
  return found == document_.displayEntries.end() ? nullptr : found->second.get();
}

const QxStr* QxDisplayView::FindValue(std::string_view section, std::string_view property) const {
  const QxCimInstance* entry = FindEntry(section);
  const QxCimProperty* found = entry ? entry->FindProperty(property) : nullptr;
  return found ? &found->value : nullptr;
}

QxStr QxDisplayView::GetSectionDisplayName(std::string_view section) const {
  const QxCimInstance* entry = FindEntry(section);
  return entry ? entry->keyValue : QxStr(section);
}

QxStr QxDisplayView::GetKeyDisplayName(std::string_view section, std::string_view key) const {
  const QxStr* name = FindValue(section, QxStr(key) + "_Display");
  return name ? *name : QxStr(key);
}

QxStr QxDisplayView::GetCompatibleClasses(std::string_view section) const {
  const QxStr* classes = FindValue(section, kCompatibleClasses);
  return classes ? *classes : QxStr();
}

QxStr QxDisplayView::GetSectionVisibility(std::string_view section) const {
  const QxStr* visibility = FindValue(section, kClassVisibility);
  return visibility ? *visibility : QxStr();
}

QxStr QxDisplayView::GetKeyVisibility(std::string_view section, std::string_view key) const {
  const QxStr* visibility = FindValue(section, QxStr(key) + "_Visibility");
  return visibility ? *visibility : QxStr();
}

bool QxDisplayView::IsSectionRequired(std::string_view section) const {
  const QxStr* required = FindValue(section, kAnalystRequired);
  return required && !required->IsEmpty();
}

QxStr QxDisplayView::GetRequiredSections() const {
  std::vector<QxStr> names;
  for (const auto& [key, entry] : document_.displayEntries) {
    if (entry->FindProperty(kAnalystRequired) &&
        entry->className.GetLength() > kEntryPrefix.size()) {
      names.push_back(entry->className.Slice(kEntryPrefix.size(), entry->className.GetLength()));
    }
  }
  return JoinTexts(names, ",");
}

QxStr QxDisplayView::GetDisplaySections(std::string_view type) const {
  std::set<QxStr, iTCHAR_less> shown;
  std::vector<QxStr> excluded;
  for (const auto& instance : document_.GetInstances()) {
    const QxStr& name = instance->className;
    if (shown.contains(name)) continue;
    const QxCimInstance* entry = FindEntry(name);
    if (!entry) {
      shown.insert(name);
      continue;
    }
    const QxCimProperty* visibility = entry->FindProperty(kClassVisibility);
    if (visibility && IsVisibleFor(visibility->value, type) &&
        !QxIsStringInList(excluded, excluded.size(), name)) {
      shown.insert(name);
    }
    // Classes shown with this one are left out from here on.
    if (const QxCimProperty* compatible = entry->FindProperty(kCompatibleClasses);
        compatible && !compatible->value.IsEmpty()) {
      for (const std::string_view piece : SplitText(compatible->value, ','))
        excluded.emplace_back(piece);
    }
  }
  std::vector<QxStr> ordered;
  for (const QxStr& name : shown) {
    if (IsSectionRequired(name)) ordered.push_back(name);
  }
  for (const QxStr& name : shown) {
    if (!IsSectionRequired(name)) ordered.push_back(name);
  }
  return JoinTexts(ordered, ",");
}

QxStr QxDisplayView::GetDisplayKeys(std::string_view section, std::string_view type) const {
  const auto instances = document_.GetClassInstances(section);
  if (instances.empty()) return {};
  if (const QxStr* visibility = FindValue(section, kClassVisibility);
      visibility && !IsVisibleFor(*visibility, type)) {
    return {};
  }
  std::vector<QxStr> keys;
  for (const auto& [name, property] : instances.front()->properties) {
    const QxStr* visibility = FindValue(section, property->name + "_Visibility");
    if (!visibility || IsVisibleFor(*visibility, type)) keys.push_back(property->name);
  }
  return JoinTexts(keys, ",");
}
