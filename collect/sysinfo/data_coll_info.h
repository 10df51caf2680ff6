// When the facts were collected.
#pragma once

#include "collect/sysinfo/sys_info.h"
#include "cross/util/text/file_time.h"

// The local short date and the local time of day, joined by one blank.
QxStr QxFormatCollectionTime(const QxFileTime& time);

class QxSysDataCollInfo : public QxSysInfo {
 public:
  QxSysDataCollInfo() : QxSysInfo("Data Collection", kSysInfoDataCollection) {}

  bool Collect() override;
  void PublishValues() override;
  // Takes the saved text back as it stands; the time itself is not read from it.
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

 private:
  QxFileTime time_;
  QxStr time_text_;
};
