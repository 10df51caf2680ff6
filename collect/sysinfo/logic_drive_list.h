// The fixed drives, one set per drive root, with its capacity and free space.
#pragma once

#include "collect/sysinfo/sys_info_collection.h"

struct QxDriveSpace {
  std::uint64_t total_kb = 0;
  std::uint64_t free_kb = 0;
  std::uint64_t user_free_kb = 0;  // free space available to the caller
};

// The share of the capacity in use; 0 for no capacity.
DWORD QxDriveUsage(const QxDriveSpace& space);

class QxSysLogicDrive : public QxSysInfo {
 public:
  explicit QxSysLogicDrive(QxStr root, const QxDriveSpace& space = {})
      : QxSysInfo(std::move(root), kSysInfoDrive), space_(space), usage_(QxDriveUsage(space)) {}

  void PublishValues() override;
  bool Load(const QxStr& name, const QxKVListMap& sections) override;

 private:
  QxDriveSpace space_;
  DWORD usage_;
};

// The Windows calls that the drive list makes, so that a test can play a machine's drives.
struct QxDriveCalls {
  decltype(GetLogicalDriveStringsA)* get_drive_strings = nullptr;
  decltype(GetDriveTypeA)* get_drive_type = nullptr;
  decltype(GetDiskFreeSpaceExA)* get_free_space_ex = nullptr;  // either may be missing
  decltype(GetDiskFreeSpaceA)* get_free_space = nullptr;
};

// Bound in KERNEL32 once per process.
const QxDriveCalls& QxGetDriveCalls();

class QxSysLogicDriveList : public QxSysInfoCollection {
 public:
  explicit QxSysLogicDriveList(const QxDriveCalls& calls = QxGetDriveCalls())
      : QxSysInfoCollection("Logical Drives", 0), calls_(calls) {}

  // Drives that can't be measured are left out; the list always answers true.
  bool Collect() override;
  std::unique_ptr<QxSysInfo> CreateChild(const QxStr& name) override;

 private:
  std::optional<QxDriveSpace> Measure(const QxStr& root) const;

  QxDriveCalls calls_;
};
