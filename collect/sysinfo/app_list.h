// The running processes, one set per process, named by the process text and holding no values.
#pragma once

#include "collect/sysinfo/sys_info_collection.h"

inline constexpr char kRunningAppsName[] = "Running Apps";

class QxSysAppInfo : public QxSysInfo {
 public:
  explicit QxSysAppInfo(QxStr name) : QxSysInfo(std::move(name), kSysInfoRunningApp) {}

  // The list's section already names every process.
  bool Save(const QxStr& /*name*/, QxKVListMap& /*sections*/) override { return true; }
};

class QxSysAppList : public QxSysInfoCollection {
 public:
  QxSysAppList() : QxSysInfoCollection(kRunningAppsName, 0) {}

  // False when the process list can't be taken.
  bool Collect() override;
  std::unique_ptr<QxSysInfo> CreateChild(const QxStr& name) override;
  // One value per process: the list's name, the process text as key, no value and no unit.
  bool GetNext(QxSysValue& value) override;

  // Marks the list collected and adds a set for each name.
  void AddApps(const QxStrSet& names);
  // Rebuilds the sets from the names, unless they were rebuilt before and `force` is false; an
  // empty set of names changes nothing. Answers whether the list is collected.
  bool Refresh(const QxStrSet& names, bool force);

  DWORD GetRefreshCount() const { return refresh_count_; }

 private:
  DWORD refresh_count_ = 0;
};
