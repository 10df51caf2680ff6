#include "collect/sysinfo/processor_info.h"

#include "collect/sysinfo/cpu_id.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/system/os_version.h"

namespace {

constexpr char kProcessorKey[] = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr std::size_t kMaxRegistryText = MAX_PATH;
constexpr char kAmdMark[] = "AMD";
constexpr char kAmdType[] = "PROCESSOR_AMD";

struct NameRow {
  DWORD code;
  const char* name;
};

constexpr NameRow kArchitectures[] = {
    {PROCESSOR_ARCHITECTURE_INTEL, "INTEL"}, {PROCESSOR_ARCHITECTURE_IA64, "INTEL ITANIUM"},
    {PROCESSOR_ARCHITECTURE_AMD64, "AMD"},   {PROCESSOR_ARCHITECTURE_MIPS, "MIPS"},
    {PROCESSOR_ARCHITECTURE_ALPHA, "ALPHA"}, {PROCESSOR_ARCHITECTURE_PPC, "PPC"},
};

constexpr NameRow kProcessorTypes[] = {
    {PROCESSOR_INTEL_386, "PROCESSOR_INTEL_386"},
    {PROCESSOR_INTEL_486, "PROCESSOR_INTEL_486"},
    {PROCESSOR_INTEL_PENTIUM, "PROCESSOR_INTEL_PENTIUM"},
    {PROCESSOR_INTEL_IA64, "PROCESSOR_INTEL_IA64"},
    {PROCESSOR_AMD_X8664, "PROCESSOR_AMD_X8664"},
    {PROCESSOR_MIPS_R4000, "PROCESSOR_MIPS_R4000"},
    {PROCESSOR_ALPHA_21064, "PROCESSOR_ALPHA_21064"},
};

const char* FindName(std::span<const NameRow> rows, DWORD code) {
  for (const NameRow& row : rows) {
    if (row.code == code) return row.name;
  }
  return nullptr;
}

}  // namespace

QxStr QxDescribeArchitecture(WORD architecture) {
  const char* name = FindName(kArchitectures, architecture);
  return name ? name : "UNKNOWN";
}

QxStr QxDescribeProcessorType(DWORD processor_type, std::string_view vendor) {
  if (vendor.find(kAmdMark) != std::string_view::npos) return kAmdType;
  return FindName(kProcessorTypes, processor_type);
}

QxKVList QxPublishProcessorValues(const QxProcessorFields& fields) {
  QxKVList values;
  values.AddLong("NumberOfProcessors", static_cast<long>(fields.count));
  values.AddLong("ProcessorLevel", static_cast<long>(fields.level));
  values.AddLong("ProcessorRevision", static_cast<long>(fields.revision));
  values.AddLong("ProcessorActiveMask", static_cast<long>(fields.active_mask));
  values.AddValue("ProcessorArchitecture", fields.architecture);
  values.AddValue("ProcessorType", fields.type);
  values.AddValue("ProcessorIdentifier", fields.identifier);
  values.AddValue("VendorIdentifier", fields.vendor);
  if (fields.clock_mhz != 0) values.AddLong("ClockSpeed", static_cast<long>(fields.clock_mhz));
  return values;
}

bool QxSysProcessorInfo::Collect() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  fields_.count = info.dwNumberOfProcessors;
  fields_.level = info.wProcessorLevel;
  fields_.revision = info.wProcessorRevision;
  fields_.active_mask = static_cast<DWORD>(info.dwActiveProcessorMask);
  fields_.architecture = QxDescribeArchitecture(info.wProcessorArchitecture);
  if (const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kProcessorKey, KEY_QUERY_VALUE)) {
    if (auto text = key.ReadString("Identifier", kMaxRegistryText)) fields_.identifier = *text;
    if (auto text = key.ReadString("VendorIdentifier", kMaxRegistryText)) fields_.vendor = *text;
    if (QwIsNT()) {
      // The stored figure is one below what the processor is sold as.
      if (const std::optional<DWORD> mhz = key.ReadDword("~MHz")) fields_.clock_mhz = *mhz + 1;
    } else {
      // Windows 9x keeps no clock speed, so it is measured.
      fields_.clock_mhz = QxCpuId().GetClockSpeed();
    }
  }
  fields_.type = QxDescribeProcessorType(info.dwProcessorType, fields_.vendor);
  return QxSysInfo::Collect();
}

void QxSysProcessorInfo::PublishValues() {
  SetAllValues(QxPublishProcessorValues(fields_));
  QxSysInfo::PublishValues();
}

bool QxSysProcessorInfo::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("NumberOfProcessors", fields_.count) ||
      !reader.Require("ProcessorLevel", fields_.level) ||
      !reader.Require("ProcessorRevision", fields_.revision) ||
      !reader.Require("ProcessorActiveMask", fields_.active_mask) ||
      !reader.Require("ProcessorArchitecture", fields_.architecture) ||
      !reader.Require("ProcessorType", fields_.type) ||
      !reader.Require("ProcessorIdentifier", fields_.identifier) ||
      !reader.Require("VendorIdentifier", fields_.vendor)) {
    return false;
  }
  reader.Take("ClockSpeed", fields_.clock_mhz);
  PublishValues();
  return true;
}
