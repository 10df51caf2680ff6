#include "collect/sysinfo/user_info.h"

#include "cross/util/config/context.h"

namespace {

constexpr char kUserName[] = "UserName";

}  // namespace

bool QxSysUserInfo::Collect() {
  user_name_ = ZkcGetUserName();
  return QxSysInfo::Collect();
}

void QxSysUserInfo::PublishValues() {
  ClearValues();
  AddValue(kUserName, user_name_);
  QxSysInfo::PublishValues();
}

bool QxSysUserInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require(kUserName, user_name_)) return false;
  PublishValues();
  return true;
}
