// Finding files for the template's file commands: two depth-first walks of a directory tree, one
// by name pattern and one by name ending, and the properties of each file found.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

inline constexpr char kNoFileVersion[] = "0.0.0.0";

struct QxFileRecord {
  QxStr name;
  QxStr directory;  // With its trailing backslash.
  std::uint64_t size = 0;
  QxStr file_version = kNoFileVersion;
  QxStr product_name;
  QxStr product_version;
  QxStr description;
  QxStr company;
  // The last write in UTC, as a time stamp without a bias; empty when the file was not found.
  QxStr modified_time;
  // The same on the local clock: "3/3/2010 02:05 PM".
  QxStr modified_time_formatted;
};

// One file that a walk found: its full long path, and what the listing told of it.
struct QxFoundFile {
  QxStr path;
  WIN32_FIND_DATAA data;
};

// False only when the path has no backslash. What can't be read stays empty.
bool QxGetFileProperties(const QxStr& path, QxFileRecord& record);

QxStr QxFormatModifiedTime(const FILETIME& utc);
QxStr QxFormatLocalTime(const SYSTEMTIME& local);

// The directory ends with a backslash. A path too long to search or to report is recorded and
// skipped, a directory that leads back to one being walked is not walked again, and the result
// is false when anything was skipped.
bool QxWalkDirectory(const QxStr& directory, std::vector<QxFoundFile>& found,
                     const std::vector<QxStr>& patterns, bool recurse);
// Names end with one of the endings, the case ignored. With `map_to_sysnative` the system
// directory is reached through its 64-bit alias where the process has one.
bool QxFindFiles(const QxStr& directory, std::vector<QxFoundFile>& found,
                 const std::vector<QxStr>& endings, bool recurse, bool map_to_sysnative);

// `names` is a list of wildcard patterns cut at "," and line ends.
bool QxScanFiles(const QxStr& directory, std::string_view names,
                 std::vector<QxFileRecord>& records);
// The programs under the directory.
bool QxScanAllExe(const QxStr& directory, std::vector<QxFileRecord>& records,
                  bool map_to_sysnative);
