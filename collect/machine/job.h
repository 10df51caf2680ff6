// A command job: one run of a command line, such as the agent's fix helper or a shell command,
// with its output captured into files, through the repair service or directly.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/repair/repair_job.h"
#include "cross/util/system/os_version.h"
#include "cross/util/text/qx_str.h"

// The job's option bits.
inline constexpr DWORD kJobConsoleSession = 0x01;  // the direct route only
inline constexpr DWORD kJobNoWait = 0x02;
inline constexpr DWORD kJobMinimized = 0x08;
inline constexpr DWORD kJobHidden = 0x10;
// The repair service first; the console session then follows Run's argument.
inline constexpr DWORD kJobServiceFirst = 0x1000000;
// The repair service first, in the console session.
inline constexpr DWORD kJobServiceInConsole = 0x8000000;

// The run flags of a job's options; with `console_session` from Run's argument.
DWORD QxJobRunFlags(DWORD options, DWORD console_session, bool shell);
// The command line that runs: through the interpreter of the platform, by its full path, in shell
// mode, and the argument in quotes after one blank. None, with the reason recorded, when the
// argument can't be quoted safely.
std::optional<QxStr> QxJobCommandLine(const QxStr& command, const QxStr& argument, bool shell,
                                      Platform platform);

class QxJob {
 public:
  // The first job of the process adds the product's "DirBin" to its PATH.
  QxJob();
  QxJob(const QxJob&) = delete;
  QxJob& operator=(const QxJob&) = delete;
  // Deletes no file.
  virtual ~QxJob() = default;

  void SetKeepCaptureFiles(bool keep) { keep_capture_files_ = keep; }
  void SetShellMode(bool shell) { shell_mode_ = shell; }
  // The base name of the capture files that the job names itself; empty: unique names.
  void SetLogName(const QxStr& name) { log_name_ = name; }
  void SetCommand(const QxStr& command) { command_ = command; }
  void SetWorkingDirectory(const QxStr& directory) { working_directory_ = directory; }
  void SetArgument(const QxStr& argument) { argument_ = argument; }
  void SetOptions(DWORD options) { options_ = options; }
  void SetStdoutFile(const QxStr& path) { stdout_file_ = path; }
  void SetStderrFile(const QxStr& path) { stderr_file_ = path; }

  // Named with MakeLogName when empty, and kept.
  const QxStr& GetStdoutFile();
  const QxStr& GetStderrFile();
  DWORD GetExitCode() const { return exit_code_; }
  bool WasNotWaited() const { return not_waited_; }

  // In "DirLogs", else in the temporary root; empty when the system gives no unique name.
  virtual QxStr MakeLogName(const char* extension);

  void DeleteCaptureFiles() const;
  void DeleteEmptyCaptureFiles() const;

  // True when the command started, and had ended if the job waits. An empty command is true at
  // once. Only bit 0 of `console_session` counts; the first argument is not used.
  bool Run(DWORD reserved, DWORD console_session, bool capture_stdout, bool capture_stderr);

 private:
  std::optional<DWORD> Start(const QwRepairRunArguments& run) const;

  bool keep_capture_files_ = false;
  bool shell_mode_ = false;
  QxStr log_name_;
  QxStr command_;
  QxStr working_directory_;
  QxStr argument_;
  DWORD options_ = 0;
  DWORD exit_code_ = 0;
  bool not_waited_ = false;
  DWORD not_waited_exit_code_ = 0;
  QxStr stdout_file_;
  QxStr stderr_file_;
};

// True for a file that opens and holds nothing; a file that does not open is not empty.
bool QxIsFileEmpty(const QxStr* path);

// Appends the directory to the process's PATH; the reason is recorded when that fails.
void QxAppendToPath(const QxStr& directory);
