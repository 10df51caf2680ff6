#include "cross/util/repair/repair_records.h"

#include <algorithm>

#include "cross/util/codec/md5.h"
#include "cross/util/config/settings.h"

namespace {

constexpr char kStampPeriodSetting[] = "StampPeriod";

template <class Record>
void WriteDigest(const Record& record, std::size_t length, std::span<char> digest) {
  QwMd5Hex(&record, length, digest.data(), digest.size());
}

}  // namespace

DWORD QwGetRepairStampPeriod() {
  DWORD period = 0;
  if (QwGetMachineSettingsDword(kRepairSettingsSection, kStampPeriodSetting, period) !=
          ERROR_SUCCESS ||
      period == 0) {
    return kDefaultRepairStampPeriod;
  }
  return period;
}

bool QwFillRepairField(std::span<char> field, std::string_view text) {
  if (text.size() >= field.size()) return false;
  std::fill(std::copy(text.begin(), text.end(), field.begin()), field.end(), '\0');
  return true;
}

template <class Record>
void QwSealRepairRecord(Record& record, std::uint32_t stamp) {
  record.stamp = stamp;
  if constexpr (requires { record.stamp_digest; }) {
    WriteDigest(record, sizeof record.stamp, record.stamp_digest);
  }
  WriteDigest(record, offsetof(Record, digest), record.digest);
  record.stamp = 0;
}

template void QwSealRepairRecord(QwRepairFileRecord&, std::uint32_t);
template void QwSealRepairRecord(QwRepairRegistryRecord&, std::uint32_t);
template void QwSealRepairRecord(QwRepairLargeRegistryRecord&, std::uint32_t);
template void QwSealRepairRecord(QwRepairRunRecord&, std::uint32_t);
template void QwSealRepairRecord(QwRepairJobRecord&, std::uint32_t);
