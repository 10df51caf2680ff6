#include "cross/util/repair/repair_names.h"

#include "cross/util/base/win32.h"

#include "cross/util/config/context.h"

namespace {

constexpr char kServicePrefix[] = "__RepairService__";
constexpr char kPipePrefix[] = "\\\\.\\pipe\\__RepairService_Pipe__";
constexpr char kGlobalPrefix[] = "Global\\";
constexpr char kCapabilityInfix[] = "_Capability_";
// The context's value is read as the agent reads it, into a buffer of 4097 bytes.
constexpr std::size_t kMaxProviderId = 4096;

}  // namespace

QxStr QwRepairServiceNames::GetCapabilityMutex(unsigned level, bool global) const {
  return global ? QxStr::Format("%s%s%s%x", kGlobalPrefix, service.c_str(), kCapabilityInfix, level)
                : QxStr::Format("%s%s%x", service.c_str(), kCapabilityInfix, level);
}

QxStr QwRepairServiceNames::GetServiceMutex(bool global) const { return global ? mutex : service; }

std::optional<QwRepairServiceNames> QwMakeRepairServiceNames(std::string_view provider_id) {
  QwRepairServiceNames names;
  names.service = QxStr(kServicePrefix) + QxStr(provider_id.substr(0, kMaxProviderId));
  names.pipe = QxStr(kPipePrefix) + QxStr(provider_id.substr(0, kMaxProviderId));
  names.mutex = QxStr::Format("%s%s", kGlobalPrefix, names.service.c_str());
  // The longest of them all.
  if (names.GetCapabilityMutex(kMaxRepairCapability, true).GetLength() >= MAX_PATH ||
      names.pipe.GetLength() >= MAX_PATH) {
    return std::nullopt;
  }
  return names;
}

std::optional<QwRepairServiceNames> QwGetRepairServiceNames() {
  return QwMakeRepairServiceNames(ZkcGetContextValue("ProviderId"));
}
