// Bounds on the files that arrive from outside: each stops what would otherwise fill the disk.
#pragma once

#include <cstdint>

// The most that one report file may hold, unpacked from a cabinet or a bzip2 archive or fetched
// from a server: more than ten times the largest report that collection makes, yet far below
// what fills a disk.
inline constexpr std::uint64_t kMaxReportFileMegabytes = 256;
inline constexpr std::uint64_t kMaxReportFileSize = kMaxReportFileMegabytes << 20;
