#include "collect/sysinfo/logic_drive_list.h"

#include <vector>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr DWORD kDriveStringsBytes = 1024;
constexpr int kBytesToKb = 10;

}  // namespace

DWORD QxDriveUsage(const QxDriveSpace& space) {
  if (space.total_kb == 0) return 0;
  return static_cast<DWORD>((space.total_kb - space.free_kb) * 100 / space.total_kb);
}

void QxSysLogicDrive::PublishValues() {
  ClearValues();
  AddNumber64("TotalCapacity", space_.total_kb);
  AddNumber64("TotalFreeSpace", space_.free_kb);
  AddNumber64("FreeSpaceAvailableToUser", space_.user_free_kb);
  AddNumber("CurrentUsage", static_cast<long>(usage_));
  QxSysInfo::PublishValues();
}

bool QxSysLogicDrive::Load(const QxStr& name, const QxKVListMap& sections) {
  const QxSectionReader reader(*this, FindSection(name, sections));
  if (!reader.Require("TotalCapacity", space_.total_kb) ||
      !reader.Require("TotalFreeSpace", space_.free_kb) ||
      !reader.Require("FreeSpaceAvailableToUser", space_.user_free_kb) ||
      !reader.Require("CurrentUsage", usage_)) {
    return false;
  }
  PublishValues();
  return true;
}

const QxDriveCalls& QxGetDriveCalls() {
  static const QxDriveCalls calls = [] {
    static const DynamicLibrary kernel = DynamicLibrary::LoadSystem("KERNEL32.DLL");
    QxDriveCalls bound{GetLogicalDriveStringsA, GetDriveTypeA};
    kernel.Bind(bound.get_free_space_ex, "GetDiskFreeSpaceExA");
    kernel.Bind(bound.get_free_space, "GetDiskFreeSpaceA");
    return bound;
  }();
  return calls;
}

std::optional<QxDriveSpace> QxSysLogicDriveList::Measure(const QxStr& root) const {
  QxDriveSpace space;
  ULARGE_INTEGER user_free = {}, total = {}, free = {};
  if (calls_.get_free_space_ex &&
      calls_.get_free_space_ex(root.c_str(), &user_free, &total, &free)) {
    space.total_kb = total.QuadPart >> kBytesToKb;
    space.free_kb = free.QuadPart >> kBytesToKb;
    space.user_free_kb = user_free.QuadPart >> kBytesToKb;
    return space;
  }
  DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, total_clusters = 0;
  if (calls_.get_free_space &&
      calls_.get_free_space(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                            &total_clusters)) {
    const std::uint64_t cluster_bytes = std::uint64_t{bytes_per_sector} * sectors_per_cluster;
    space.total_kb = (total_clusters * cluster_bytes) >> kBytesToKb;
    space.free_kb = (free_clusters * cluster_bytes) >> kBytesToKb;
    space.user_free_kb = space.free_kb;
    return space;
  }
  return std::nullopt;
}

bool QxSysLogicDriveList::Collect() {
  std::vector<char> roots(kDriveStringsBytes);
  DWORD length = calls_.get_drive_strings(kDriveStringsBytes, roots.data());
  if (length >= kDriveStringsBytes) {
    roots.assign(length + 1, '\0');
    length = calls_.get_drive_strings(length + 1, roots.data());
    // Drives that came between the two calls may still not fit.
    if (length >= roots.size()) length = 0;
  }
  for (const std::string_view root : SplitText({roots.data(), length}, '\0')) {
    if (root.empty()) continue;
    const QxStr name(root);
    if (calls_.get_drive_type(name.c_str()) != DRIVE_FIXED) continue;
    const std::optional<QxDriveSpace> space = Measure(name);
    if (!space) continue;
    auto drive = std::make_unique<QxSysLogicDrive>(name, *space);
    drive->Collect();
    AddChild(std::move(drive));
  }
  SetCollected(true);
  RewindChildren();
  return true;
}

std::unique_ptr<QxSysInfo> QxSysLogicDriveList::CreateChild(const QxStr& name) {
  return std::make_unique<QxSysLogicDrive>(name);
}
