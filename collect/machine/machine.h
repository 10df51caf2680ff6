// The client of this very machine: it runs the fix helper's command lines here as command jobs,
// and keeps the probe filter.
#pragma once

#include <memory>

#include "collect/machine/client.h"
#include "collect/machine/probe_filter.h"

inline constexpr char kProbeFilterFile[] = "probe.flt";

class QxMachine : public QxClient {
 public:
  explicit QxMachine(QxStr agent_name = kDefaultAgentName) : QxClient(std::move(agent_name)) {}

  // The path argument is passed only when it names a file. Capture files that the caller did not
  // name are deleted afterwards, and the command's standard error is read as a result file.
  bool Execute(const QxStr& command_line, const QxStr* path_argument, DWORD options,
               const QxStr* stdout_file, const QxStr* stderr_file) override;

  // Saves and drops the catalogue held, then loads the one at the path; false, holding none, when
  // that can't be loaded.
  virtual bool ReplaceCatalog(const QxStr& path);
  // The catalogue in "DirQorBackup"; false for none.
  virtual bool LoadBackupCatalog(QxSoftwareCatalog* catalog);
  // "probe.flt" of "DirData" with the operating-system list, loaded at first use; none when it
  // can't be loaded.
  virtual const QxProbeFilter* GetProbeFilter();
  // Loads it again; when that fails, the table held stays and none is returned.
  virtual const QxProbeFilter* ReloadProbeFilter();

 private:
  std::unique_ptr<QxProbeFilter> probe_filter_;
};
