// Who uses the machine.
#pragma once

#include "collect/sysinfo/sys_info.h"

class QxSysUserInfo : public QxSysInfo {
 public:
  QxSysUserInfo() : QxSysInfo("Current User", kSysInfoUser) {}

  bool Collect() override;
  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

 private:
  QxStr user_name_;
};
