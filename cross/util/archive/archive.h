// Packing files into cabinets, and expanding cabinet and bzip2 archives. Each operation reports its
// failure on the thread's error list and returns 1 on success, 0 on failure. Built "through a
// temporary", a result is written beside its final path under a private name and takes that path
// only when it is whole, so a failure leaves a file already there as it was.
#pragma once

#include "cross/util/base/win32.h"

#include <fci.h>

#include <optional>
#include <span>

#include "cross/util/text/qx_str.h"

enum class QxArchiveType { kUnknown = 0, kCabinet = 1, kBzip2 = 2, kZip = 3 };

// Known from the first bytes; kUnknown also for a file that can't be read or is under four bytes.
QxArchiveType QxArchiveGetType(const QxStr& path);

// A cabinet or a bzip2 archive. A zip archive is recognised but not expanded: 0 with no report.
int QxArchiveExpand(const QxStr& archive, const QxStr& output, bool through_temporary);

// Every file of the cabinet goes to the one output path, so the last one is what remains. A cabinet
// that can't be read gives 0 with no report; only a result that can't be put in place is reported,
// and a cabinet whose files hold more than kMaxReportFileSize together.
int QxCabExpandFile(const QxStr& cabinet, const QxStr& output, bool through_temporary);
// Stops, and reports, once the output would grow beyond kMaxReportFileSize.
int QxBzip2ExpandFile(const QxStr& archive, const QxStr& output, bool through_temporary);

// The files go in under their names without folders. A cabinet never spans several files.
// The source is a report, read while no one else may write it.
int QxCabCompressFile(const QxStr& source, const QxStr& cabinet, bool through_temporary);
// Always through a temporary. A missing file fails the whole cabinet. The files are other
// programs', read as they stand, though their programs may be writing them.
int QxCabCompressFiles(std::span<const QxStr> files, const QxStr& cabinet);

// The writer's parameters for one cabinet big enough for the input. None when an input file is
// missing, or when the cabinet's name or folder is too long for the parameter block.
std::optional<CCAB> QxCabInitParams(const QxStr& source, const QxStr& cabinet);
std::optional<CCAB> QxCabInitParamsForFiles(std::span<const QxStr> files, const QxStr& cabinet);
