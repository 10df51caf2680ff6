// Which Windows runs: version, service pack, bitness, product and suite.
#pragma once

#include "collect/sysinfo/sys_info.h"

struct QxWindowsVersion {
  QxStr text;  // empty for a version that has none
  bool nt = false;
};

// The version text for what GetVersionExA answered, and whether it counts as Windows NT.
QxWindowsVersion QxDescribeWindows(const OSVERSIONINFOEXA& info, bool wow64);
// The sentence of the first suite bit set, in the order the suites are told apart; empty for none.
QxStr QxDescribeProductSuite(WORD suite_mask);

struct QxOsFields {
  QxStr version;
  QxStr service_pack;
  QxStr mode;
  QxStr product_type;
  QxStr product_name;
  QxStr product_suite;
  QxStr windows_dir;
};

// The values of the fields. The product's type and suite count only on Windows NT, and Windows 98
// has a type of its own.
QxKVList QxPublishOsValues(const QxOsFields& fields, bool win_nt, bool win98);

class QxSysOSInfo : public QxSysInfo {
 public:
  QxSysOSInfo() : QxSysInfo("Operating System", kSysInfoOs) {}

  bool Collect() override;
  void PublishValues() override;
  // Counts a saved version as Windows NT only when its text says so.
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

  const QxOsFields& GetFields() const { return fields_; }

 private:
  QxOsFields fields_;
};
