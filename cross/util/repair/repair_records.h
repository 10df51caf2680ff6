// The requests of the repair service and the fixed records that carry them, laid out byte for byte
// as the service reads them. Every record proves that it is fresh: its digests are taken while
// its first field holds a stamp, the tick count rounded down to a period that the service shares,
// and the field is then cleared, so that the service must rebuild the stamp to check them.
//
// Setting, under the provider's machine settings, section "RepairService":
//   "StampPeriod" (REG_DWORD): the period in milliseconds; 60000 when missing or 0.
#pragma once

#include "cross/util/base/win32.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "cross/util/base/bytes.h"

enum class QwRepairCommand : DWORD {
  kCopyFile = 0,
  kDeleteFile = 1,
  kSetRegistry = 2,  // Sets a value, or makes a key.
  kDeleteRegistry = 3,
  kCreateDirectory = 4,
  kRunJob = 7,
  kQueryJob = 8,
  kFetchJobResult = 9,
  kReleaseJob = 10,
  kSetLargeRegistry = 15,
};

inline constexpr char kRepairSettingsSection[] = "RepairService";
inline constexpr DWORD kDefaultRepairStampPeriod = 60 * 1000;

// Texts of up to 260 bytes and a terminator.
inline constexpr std::size_t kRepairPathField = MAX_PATH + 1;
inline constexpr std::size_t kRepairDataField = 4097;
inline constexpr std::size_t kRepairLargeDataField = 8193;
inline constexpr std::size_t kRepairCommandLineField = 4097;

enum class QwRepairRegistryTarget : std::uint8_t { kValue = 0, kKey = 1 };

#pragma pack(push, 1)

struct QwRepairFileRecord {
  std::uint32_t stamp;
  char path[kRepairPathField];
  char second_path[kRepairPathField];  // The destination of a copy.
  char digest[262];
};

template <std::size_t kDataField>
struct QwBasicRepairRegistryRecord {
  std::uint32_t stamp;
  QwRepairRegistryTarget target;
  std::uint8_t target_padding[3];
  std::uint32_t root;  // The predefined key's handle value.
  char key_path[kRepairPathField];
  char value_name[kRepairPathField];
  std::uint8_t name_padding[2];
  std::uint32_t value_type;
  std::uint8_t data[kDataField];
  std::uint8_t data_padding[3];
  std::uint32_t data_size;
  char digest[264];
  std::uint32_t reserved;
};
using QwRepairRegistryRecord = QwBasicRepairRegistryRecord<kRepairDataField>;
using QwRepairLargeRegistryRecord = QwBasicRepairRegistryRecord<kRepairLargeDataField>;

struct QwRepairRunRecord {
  std::uint32_t stamp;
  char stamp_digest[kRepairPathField];  // Of the stamp alone.
  char command_line[kRepairCommandLineField];
  char output_file[kRepairPathField];
  char error_file[kRepairPathField];
  char working_directory[kRepairPathField];
  std::uint8_t directory_padding[3];
  std::uint32_t flags;
  char digest[264];
};

struct QwRepairJobRecord {
  std::uint32_t stamp;
  std::uint32_t job_id;
  char digest[264];
};

#pragma pack(pop)

static_assert(sizeof(QwRepairFileRecord) == 788 && offsetof(QwRepairFileRecord, digest) == 526);
static_assert(sizeof(QwRepairRegistryRecord) == 4912);
static_assert(offsetof(QwRepairRegistryRecord, value_type) == 536);
static_assert(offsetof(QwRepairRegistryRecord, data_size) == 4640);
static_assert(offsetof(QwRepairRegistryRecord, digest) == 4644);
static_assert(sizeof(QwRepairLargeRegistryRecord) == 9008);
static_assert(offsetof(QwRepairLargeRegistryRecord, data_size) == 8736);
static_assert(offsetof(QwRepairLargeRegistryRecord, digest) == 8740);
static_assert(sizeof(QwRepairRunRecord) == 5416 && offsetof(QwRepairRunRecord, flags) == 5148);
static_assert(offsetof(QwRepairRunRecord, digest) == 5152);
static_assert(sizeof(QwRepairJobRecord) == 272);

// The tick count rounded down to the period.
constexpr std::uint32_t QwMakeRepairStamp(DWORD ticks, DWORD period) {
  return period ? ticks / period * period : ticks;
}
DWORD QwGetRepairStampPeriod();

// Copies a text into a zero-filled field; false when it would not fit with its terminator.
bool QwFillRepairField(std::span<char> field, std::string_view text);

// Writes the digests as taken with `stamp` in place, then clears the stamp.
template <class Record>
void QwSealRepairRecord(Record& record, std::uint32_t stamp);

// Each record starts zero-filled and leaves sealed with the current stamp.
template <class Record>
void QwSealRepairRecord(Record& record) {
  QwSealRepairRecord(record, QwMakeRepairStamp(GetTickCount(), QwGetRepairStampPeriod()));
}

template <class Record>
ByteView QwRecordBytes(const Record& record) {
  return {reinterpret_cast<const std::uint8_t*>(&record), sizeof record};
}
