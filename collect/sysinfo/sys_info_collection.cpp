#include "collect/sysinfo/sys_info_collection.h"

#include "collect/sysinfo/app_list.h"
#include "collect/sysinfo/data_coll_info.h"
#include "collect/sysinfo/env_variable.h"
#include "collect/sysinfo/logic_drive_list.h"
#include "collect/sysinfo/memory_info.h"
#include "collect/sysinfo/network_info.h"
#include "collect/sysinfo/os_info.h"
#include "collect/sysinfo/printer_list.h"
#include "collect/sysinfo/processor_info.h"
#include "collect/sysinfo/user_info.h"
#include "cross/util/diagnostics/errors.h"

namespace {

constexpr std::size_t kMaxSetName = MAX_PATH - 1;
constexpr char kListSuffix[] = " LIST";

enum class Placement {
  kInOwnList,  // a single set, inside a collection of its own
  kDirect,     // a list collection, whose items come when it is collected
};

struct Category {
  DWORD bit;
  Placement placement;
  std::unique_ptr<QxSysInfo> (*make)();
};

template <class Collector>
std::unique_ptr<QxSysInfo> Make() {
  return std::make_unique<Collector>();
}

// Built in this order, though children are kept, and so walked, by name.
constexpr Category kCategories[] = {
    {kSysInfoDataCollection, Placement::kInOwnList, Make<QxSysDataCollInfo>},
    {kSysInfoUser, Placement::kInOwnList, Make<QxSysUserInfo>},
    {kSysInfoNetwork, Placement::kInOwnList, Make<QxSysNetworkInfo>},
    {kSysInfoOs, Placement::kInOwnList, Make<QxSysOSInfo>},
    {kSysInfoMemory, Placement::kInOwnList, Make<QxSysMemoryInfo>},
    {kSysInfoEnvironment, Placement::kInOwnList, Make<QxSysEnvVariable>},
    {kSysInfoDrive, Placement::kDirect, Make<QxSysLogicDriveList>},
    {kSysInfoProcessor, Placement::kInOwnList, Make<QxSysProcessorInfo>},
    {kSysInfoRunningApp, Placement::kDirect, Make<QxSysAppList>},
    {kSysInfoPrinter, Placement::kDirect, Make<QxSysPrinterList>},
};

}  // namespace

QxSysInfoCollection::QxSysInfoCollection(QxStr name, DWORD mask) : QxSysInfo(std::move(name)) {
  if (mask == 0) return;
  for (const Category& category : kCategories) {
    if (mask != kSysInfoAll && (mask & category.bit) == 0) continue;
    std::unique_ptr<QxSysInfo> collector = category.make();
    if (category.placement == Placement::kDirect) {
      AddChild(std::move(collector));
      continue;
    }
    const QxStr list_name(CutToLength(collector->GetName() + kListSuffix, kMaxSetName));
    auto list = std::make_unique<QxSysInfoCollection>(list_name, 0);
    list->AddChild(std::move(collector));
    AddChild(std::move(list));
  }
  RewindChildren();
}

bool QxSysInfoCollection::Collect() {
  for (const auto& [name, child] : children_) {
    if (!child->Collect()) QxRaiseError(kErrSampleObject, name, "");
  }
  SetCollected(true);
  RewindChildren();
  return true;
}

bool QxSysInfoCollection::Load(const QxStr& name, const QxKVListMap& sections) {
  if (!children_.empty()) {
    for (const auto& [child_name, child] : children_) child->Load(child_name, sections);
  } else if (const std::optional<QxKVList> section = FindSection(name, sections)) {
    for (const auto& [key, value] : *section) {
      std::unique_ptr<QxSysInfo> child = CreateChild(key);
      child->Load(key, sections);
      AddChild(std::move(child));
    }
  }
  SetCollected(true);
  RewindChildren();
  return true;
}

bool QxSysInfoCollection::Save(const QxStr& /*name*/, QxKVListMap& sections) {
  if (!IsCollected()) return false;
  QxKVList names;
  for (const auto& entry : children_) names.AddValue(entry.first, {});
  SetAllValues(names);
  sections.emplace(GetName(), std::move(names));
  for (const auto& [child_name, child] : children_) {
    if (!child->Save(child_name, sections)) QxRaiseError(kErrWriteObject, child_name);
  }
  return true;
}

bool QxSysInfoCollection::GetFirst(QxSysValue& /*value*/) { return true; }

bool QxSysInfoCollection::GetNext(QxSysValue& value) {
  if (!IsCollected()) return false;
  for (; child_cursor_ != children_.end(); ++child_cursor_) {
    if (child_cursor_->second->GetNext(value)) return true;
  }
  RewindChildren();
  return false;
}

void QxSysInfoCollection::SetWinNT(bool win_nt) {
  for (const auto& entry : children_) entry.second->SetWinNT(win_nt);
}

std::unique_ptr<QxSysInfo> QxSysInfoCollection::CreateChild(const QxStr& name) {
  return std::make_unique<QxSysInfo>(name);
}

bool QxSysInfoCollection::AddChild(std::unique_ptr<QxSysInfo> child) {
  if (!child) return false;
  const QxStr name = child->GetName();
  children_.emplace(name, std::move(child));
  return true;
}

bool QxSysInfoCollection::RefreshRunningApps(const QxStrSet& names, bool force) {
  const auto found = children_.find(std::string_view(kRunningAppsName));
  if (found == children_.end()) return false;
  QxSysAppList* apps = dynamic_cast<QxSysAppList*>(found->second.get());
  return apps && apps->Refresh(names, force);
}

QxSysInfo* QxSysInfoCollection::FindFirst(DWORD type_id) {
  RewindAll();
  return FindNext(type_id);
}

QxSysInfo* QxSysInfoCollection::FindNext(DWORD type_id) {
  if (!IsCollected()) {
    QxRaiseError(kErrInvalidSearchObject, GetName());
    return nullptr;
  }
  for (; child_cursor_ != children_.end(); ++child_cursor_) {
    QxSysInfo& child = *child_cursor_->second;
    if (QxSysInfoCollection* inner = child.AsCollection()) {
      // The cursor stays here, so that the next search goes on inside this child.
      if (QxSysInfo* found = inner->FindNext(type_id)) return found;
      continue;
    }
    if (type_id == kSysInfoAll || child.GetTypeId() == type_id) {
      ++child_cursor_;
      return &child;
    }
  }
  RewindChildren();
  return nullptr;
}

void QxSysInfoCollection::RewindAll() {
  RewindChildren();
  for (const auto& entry : children_) {
    if (QxSysInfoCollection* inner = entry.second->AsCollection()) inner->RewindAll();
  }
}

void QxSysInfoCollection::ClearChildren() {
  children_.clear();
  child_cursor_ = children_.end();
}
