// A command line that the repair service runs with its own rights, and the waiting for it. The
// job lives in the service from its start until it is released.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/repair/repair_records.h"
#include "cross/util/text/qx_str.h"

inline constexpr DWORD kRepairJobRunning = 2;
inline constexpr DWORD kRepairJobFinished = 3;

struct QwRepairRunArguments {
  QxStr command_line;  // At most 4096 characters.
  // Each optional, of at most 260 characters.
  QxStr output_file;
  QxStr error_file;
  QxStr working_directory;
  // The run flags. With kRunNoWait alone the job is looked at once and released; with kRunWait
  // it is left to the service. The service is always told that the console's user asks.
  DWORD flags = 0;
};

class QwRepairJob {
 public:
  // Waits for the job, pumping messages, and gives its exit code once it finished; none when it
  // was refused, ended otherwise or no service answered. A job that is not waited for gives 0
  // once it started.
  std::optional<DWORD> Run(const QwRepairRunArguments& arguments);

  // Of this job, or of the one given; none when no service answered.
  std::optional<DWORD> QueryStatus(DWORD job_id = 0) const;
  std::optional<DWORD> FetchResult(DWORD job_id = 0) const;
  bool Release(DWORD job_id = 0) const;

  DWORD GetJobId() const { return job_id_; }
  DWORD GetFlags() const { return flags_; }
  DWORD GetStatus() const { return status_; }
  DWORD GetResult() const { return result_; }

 private:
  std::optional<DWORD> SendJobRequest(QwRepairCommand command, DWORD job_id) const;

  DWORD job_id_ = 0;
  DWORD flags_ = 0;
  DWORD status_ = 0;
  DWORD result_ = 0;
};
