#include "collect/sysinfo/data_coll_info.h"

namespace {

constexpr char kTimeOfCollection[] = "TimeOfCollection";

}  // namespace

QxStr QxFormatCollectionTime(const QxFileTime& time) {
  return time.GetLocalDateText(DATE_SHORTDATE, nullptr, LOCALE_USER_DEFAULT) + ' ' +
         time.GetLocalTimeText(0, nullptr, LOCALE_USER_DEFAULT);
}

bool QxSysDataCollInfo::Collect() {
  time_.SetNow();
  time_text_ = QxFormatCollectionTime(time_);
  return QxSysInfo::Collect();
}

void QxSysDataCollInfo::PublishValues() {
  ClearValues();
  AddValue(kTimeOfCollection, time_text_);
  QxSysInfo::PublishValues();
}

bool QxSysDataCollInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require(kTimeOfCollection, time_text_)) return false;
  PublishValues();
  return true;
}
