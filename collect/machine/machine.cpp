#include "collect/machine/machine.h"

#include "collect/machine/job.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/textfiles/error_file.h"

namespace {

constexpr char kDataDirectory[] = "DirData";
constexpr char kBackupCatalogDirectory[] = "DirQorBackup";

void DeleteIfPresent(const QxStr& path) {
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) QwDeleteFile(path);
}

}  // namespace

bool QxMachine::Execute(const QxStr& command_line, const QxStr* path_argument, DWORD options,
                        const QxStr* stdout_file, const QxStr* stderr_file) {
  // An empty command runs nothing, and names no capture file.
  if (command_line.IsEmpty()) return QxGetErrorCount() == 0;
  QxJob job;
  job.SetCommand(command_line);
  job.SetKeepCaptureFiles(true);
  job.SetShellMode((options & kExecuteShell) != 0);
  if (path_argument && GetFileAttributesA(path_argument->c_str()) != INVALID_FILE_ATTRIBUTES) {
    job.SetArgument(*path_argument);
  }
  const bool own_stdout = !stdout_file || stdout_file->IsEmpty();
  const bool own_stderr = !stderr_file || stderr_file->IsEmpty();
  if (!own_stdout) job.SetStdoutFile(*stdout_file);
  if (!own_stderr) job.SetStderrFile(*stderr_file);
  if (job.Run(0, 0, true, true)) QwLoadErrorFile(job.GetStderrFile());
  // The job has deleted those that stayed empty.
  if (own_stdout) DeleteIfPresent(job.GetStdoutFile());
  if (own_stderr) DeleteIfPresent(job.GetStderrFile());
  return QxGetErrorCount() == 0;
}

bool QxMachine::ReplaceCatalog(const QxStr& path) {
  std::unique_ptr<QxSoftwareCatalog>& catalog = CatalogSlot();
  if (catalog) {
    catalog->Save();
    catalog.reset();
  }
  auto replacement = std::make_unique<QxSoftwareCatalog>();
  if (!replacement->LoadFile(path)) return false;
  catalog = std::move(replacement);
  return true;
}

bool QxMachine::LoadBackupCatalog(QxSoftwareCatalog* catalog) {
  if (!catalog) return false;
  QxStr directory;
  if (!QwGetDir(kBackupCatalogDirectory, directory, /*create=*/true)) return false;
  return catalog->Load(directory);
}

const QxProbeFilter* QxMachine::GetProbeFilter() {
  if (probe_filter_) return probe_filter_.get();
  const std::optional<QxStr> path = GetPath(kDataDirectory, kProbeFilterFile);
  if (!path) return nullptr;
  probe_filter_ = QxLoadProbeFilter(*path, /*with_os_list=*/true);
  return probe_filter_.get();
}

const QxProbeFilter* QxMachine::ReloadProbeFilter() {
  const std::optional<QxStr> path = GetPath(kDataDirectory, kProbeFilterFile);
  if (!path) return nullptr;
  std::unique_ptr<QxProbeFilter> reloaded = QxLoadProbeFilter(*path, /*with_os_list=*/true);
  if (!reloaded) return nullptr;
  probe_filter_ = std::move(reloaded);
  return probe_filter_.get();
}
