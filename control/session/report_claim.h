// A control's claim on an issue file that it reads, writes or unpacks, seen by every control of
// every process that uses the same folder: while any claim stands, no control deletes the file,
// and a control that packs the file away has the report to itself, so that no saved change is
// packed over and none is read half gone. A claim is an open handle on a file beside the report,
// which the last claim to end removes.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>
#include <optional>

#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"

class ReportClaim {
 public:
  // Waits briefly while another control has the report to itself; none when it still has it,
  // with IDS_REPORT_BUSY recorded. Where no claim can be recorded, as in a folder that can only
  // be read, the claim is taken empty: it guards nothing, and it never lets its holder be alone.
  static std::optional<ReportClaim> Take(const QxStr& path);

  ReportClaim(ReportClaim&&) = default;
  ReportClaim& operator=(ReportClaim&& other) {
    if (this != &other) {
      End();
      lock_path_ = std::move(other.lock_path_);
      lock_ = std::move(other.lock_);
    }
    return *this;
  }
  ~ReportClaim() { End(); }

  // Ends the claim. When no other claim stands, `alone` runs while none can be taken, and the
  // answer is true.
  bool End(const std::function<void()>& alone = {});

 private:
  ReportClaim(QxStr lock_path, UniqueHandle lock)
      : lock_path_(std::move(lock_path)), lock_(std::move(lock)) {}

  QxStr lock_path_;
  UniqueHandle lock_;
};
