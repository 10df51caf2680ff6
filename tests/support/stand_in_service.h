// The stand-in repair service, started for one test with a provider id of its own, run as the real
// service is or as another process that takes its names, and the requests that it reports.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"
#include "tests/support/test_folder.h"

using RequestFields = std::map<std::string, std::string>;

// A provider id that no other test of this process uses.
QxStr NewProviderId();

// How the stand-in runs: as the real service does, under the service manager, or as any other
// process that takes the service's names for itself.
enum class StandInRun { kAsService, kAsSquatter };

class StandInService {
 public:
  // Waits until the service listens. `options` are the stand-in's own.
  StandInService(const QxStr& provider_id, const QxStr& options,
                 StandInRun run = StandInRun::kAsService);
  StandInService(const StandInService&) = delete;
  ~StandInService();

  // Every request so far, oldest first.
  std::vector<RequestFields> Requests() const;
  DWORD ProcessId() const { return GetProcessId(process_.Get()); }

 private:
  // Registers and starts the service; its process, or none.
  UniqueHandle RegisterAndStart(const QxStr& command_line);
  void RemoveService();

  const TestFolder folder_;
  const QxStr instance_;
  QxStr service_name_;
  UniqueHandle ready_;
  UniqueHandle stop_;
  UniqueServiceHandle manager_;
  UniqueServiceHandle service_;
  UniqueHandle process_;
};

// The stand-in key library in a folder of its own, which "%commonprogramfiles%" names while this
// lives.
class KeyLibraryFolder {
 public:
  explicit KeyLibraryFolder(bool with_library = true);
  KeyLibraryFolder(const KeyLibraryFolder&) = delete;
  ~KeyLibraryFolder();

  QxStr LibraryPath() const { return folder_.Path("Vantrell\\bin\\VntlSeed.dll"); }

 private:
  const TestFolder folder_;
  QxStr saved_;
};
