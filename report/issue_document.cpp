/*
 * Keeps the instances of an issue report in one owning list, with an index by class and instance
 * name that points into it. Adding and removing change list and index together, and look-ups go
 * through the index alone. The free functions at the end answer queries by name on top of those
 * look-ups.
 */
#include "report/issue_document.h"

#include <algorithm>

#include "cross/util/text/string_util.h"

void QxCimProperty::SetValue(QxStr new_value) {
  value = std::move(new_value);
  valueAttributes.erase(kEncodeAttribute);
}

bool QxCimInstance::AddProperty(std::unique_ptr<QxCimProperty> property) {
  // The map's key is a copy of the name, so changing the property's name later does not move it to
  // another key.
  const QxStr name = property->name;
  return properties.try_emplace(name, std::move(property)).second;
}

QxCimProperty* QxCimInstance::FindProperty(std::string_view name) const {
  const auto found = properties.find(name);
  return found == properties.end() ? nullptr : found->second.get();
}

QxCimInstance& QxIssueDocument::AddInstance(std::unique_ptr<QxCimInstance> instance) {
  // Numbers only grow and are not reused, so the list stays sorted by them: after 0, 1 and 2,
  // removing 1 and adding another leaves 0, 2 and 3. RemoveInstance's binary search depends on
  // this.
  instance->sequence_ = next_sequence_++;
  QxCimInstance& added = *instances_.emplace_back(std::move(instance));
  ClassEntry& entry = classes_[added.className];
  entry.instances.push_back(&added);
  entry.by_key.emplace(added.keyValue, &added);
  return added;
}

QxCimInstance* QxIssueDocument::FindInstance(std::string_view class_name,
                                             std::string_view key_value) const {
  const auto entry = classes_.find(class_name);
  if (entry == classes_.end()) return nullptr;
  const auto found = entry->second.by_key.find(key_value);
  return found == entry->second.by_key.end() ? nullptr : found->second;
}

// The span looks into the index's own vector, so adding or removing instances of the class while
// walking it is not allowed.
std::span<QxCimInstance* const> QxIssueDocument::GetClassInstances(
    std::string_view class_name) const {
  const auto entry = classes_.find(class_name);
  if (entry == classes_.end()) return {};
  return entry->second.instances;
}

std::vector<QxStr> QxIssueDocument::GetClassNames() const {
  std::vector<const QxCimInstance*> firsts;
  firsts.reserve(classes_.size());
  for (const auto& [name, entry] : classes_) firsts.push_back(entry.instances.front());
  std::ranges::sort(firsts, {}, &QxCimInstance::sequence_);
  std::vector<QxStr> names;
  names.reserve(firsts.size());
  // The spelling comes from the instance, not from the map's key, which keeps that of the first
  // one ever added. After "Disk" and "DISK", removing the first leaves "DISK".
  for (const QxCimInstance* first : firsts) names.push_back(first->className);
  return names;
}

void QxIssueDocument::Unindex(const QxCimInstance& instance) {
  const auto entry = classes_.find(instance.className);
  if (entry == classes_.end()) return;
  std::erase(entry->second.instances, &instance);
  // Several instances can share a name, so the entry to drop is the one that points at this very
  // instance.
  auto [first, last] = entry->second.by_key.equal_range(instance.keyValue);
  for (; first != last; ++first) {
    if (first->second == &instance) {
      entry->second.by_key.erase(first);
      break;
    }
  }
  // GetClassNames takes the front of each class's vector, so no empty entry may stay behind.
  if (entry->second.instances.empty()) classes_.erase(entry);
}

bool QxIssueDocument::RemoveInstance(const QxCimInstance& instance) {
  // The list is in sequence order, so the instance is found without a walk.
  const auto found = std::ranges::lower_bound(
      instances_, instance.sequence_, {},
      [](const std::unique_ptr<QxCimInstance>& held) { return held->sequence_; });
  // An instance of another document can carry the same number, so the address decides.
  if (found == instances_.end() || found->get() != &instance) return false;
  // Must come before the erase, which destroys the instance whose names are looked up here.
  Unindex(instance);
  instances_.erase(found);
  return true;
}

std::size_t QxIssueDocument::RemoveClass(std::string_view class_name) {
  const auto entry = classes_.find(class_name);
  if (entry == classes_.end()) return 0;
  const std::size_t removed = entry->second.instances.size();
  classes_.erase(entry);
  std::erase_if(instances_, [&](const std::unique_ptr<QxCimInstance>& instance) {
    return EqualsNoCase(instance->className, class_name);
  });
  return removed;
}

QxStr QxListInstances(const QxIssueDocument& document, std::string_view class_name) {
  if (class_name.empty()) return JoinTexts(document.GetClassNames(), ",");
  QxStr names;
  // Empty for the first name and "," from then on, so "A" and "B" give "A,B".
  std::string_view separator;
  for (const QxCimInstance* instance : document.GetClassInstances(class_name)) {
    (names += std::exchange(separator, ",")) += instance->keyValue;
  }
  return names;
}

bool QxGetInstanceProperty(const QxIssueDocument& document, std::string_view class_name,
                           std::string_view instance, std::string_view property, QxStr& value) {
  value.Empty();
  const QxCimInstance* found = document.FindInstance(class_name, instance);
  if (!found) return false;
  if (const QxCimProperty* held = found->FindProperty(property)) value = held->value;
  return true;
}

void QxFreeIssueDocument(std::unique_ptr<QxIssueDocument>& document) { document.reset(); }

bool QxIsStringInList(std::span<const QxStr> list, std::size_t count, std::string_view text) {
  // A count beyond the list is cut to its size. Only the entries are trimmed: " abc " matches the
  // text "abc", but "abc" does not match " abc".
  return std::ranges::any_of(list.first(std::min(count, list.size())), [&](const QxStr& entry) {
    return EqualsNoCase(QwStrTrim(entry), text);
  });
}
