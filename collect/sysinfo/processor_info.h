// The processor: how many, which architecture and model, and its clock.
#pragma once

#include "collect/sysinfo/sys_info.h"

// "UNKNOWN" for an architecture without a name.
QxStr QxDescribeArchitecture(WORD architecture);
// Empty for a type without a name. A vendor naming AMD anywhere makes any type "PROCESSOR_AMD".
QxStr QxDescribeProcessorType(DWORD processor_type, std::string_view vendor);

struct QxProcessorFields {
  DWORD count = 0;
  QxStr architecture;
  QxStr type;
  QxStr identifier;
  QxStr vendor;
  DWORD level = 0;
  DWORD revision = 0;
  DWORD active_mask = 0;
  DWORD clock_mhz = 0;  // 0: unknown
};

QxKVList QxPublishProcessorValues(const QxProcessorFields& fields);

class QxSysProcessorInfo : public QxSysInfo {
 public:
  QxSysProcessorInfo() : QxSysInfo("Central Processor", kSysInfoProcessor) {}

  bool Collect() override;
  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

  const QxProcessorFields& GetFields() const { return fields_; }

 private:
  QxProcessorFields fields_;
};
