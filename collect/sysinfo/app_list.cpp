#include "collect/sysinfo/app_list.h"

#include "cross/util/system/process_list.h"

bool QxSysAppList::Collect() {
  if (const std::optional<QxStrSet> processes = QwGetProcessList()) AddApps(*processes);
  return IsCollected();
}

std::unique_ptr<QxSysInfo> QxSysAppList::CreateChild(const QxStr& name) {
  return std::make_unique<QxSysAppInfo>(name);
}

bool QxSysAppList::GetNext(QxSysValue& value) {
  if (!IsCollected()) return false;
  Children::iterator& cursor = ChildCursor();
  if (cursor == GetChildren().end()) {
    RewindChildren();
    return false;
  }
  value = {GetName(), cursor->first, {}, {}};
  ++cursor;
  return true;
}

void QxSysAppList::AddApps(const QxStrSet& names) {
  SetCollected(true);
  for (const QxStr& name : names) {
    auto app = std::make_unique<QxSysAppInfo>(name);
    app->PublishValues();
    AddChild(std::move(app));
  }
  RewindChildren();
}

bool QxSysAppList::Refresh(const QxStrSet& names, bool force) {
  if (!force && refresh_count_ > 0) return IsCollected();
  if (names.IsEmpty()) return false;
  SetCollected(false);
  ClearChildren();
  AddApps(names);
  ++refresh_count_;
  return IsCollected();
}
