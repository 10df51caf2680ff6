#include "tests/support/stand_in_service.h"

#include <sstream>

#include "tests/support/test.h"

namespace {

constexpr DWORD kStartTimeout = 30 * 1000;
constexpr DWORD kStopTimeout = 10 * 1000;
constexpr DWORD kRemovalPoll = 50;

}  // namespace

QxStr NewProviderId() {
  static int count = 0;
  return QxStr::Format("t%lu_%d", GetCurrentProcessId(), ++count);
}

StandInService::StandInService(const QxStr& provider_id, const QxStr& options, StandInRun run)
    : instance_(NewProviderId()),
      ready_(CreateEventA(nullptr, TRUE, FALSE,
                          ("Global\\repair_service_ready_" + instance_).c_str())),
      stop_(CreateEventA(nullptr, TRUE, FALSE,
                         ("Global\\repair_service_stop_" + instance_).c_str())) {
  QxStr command_line =
      QxStr::Format("\"%s\" %s \"%s\" instance=%s %s", BuildPath("repair_service.exe").c_str(),
                    provider_id.c_str(), folder_.Path("requests.log").c_str(), instance_.c_str(),
                    options.c_str());
  if (run == StandInRun::kAsService) {
    service_name_ = "__RepairService__" + provider_id;
    process_ = RegisterAndStart(command_line + " service");
  } else {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, command_line.GetBuffer(command_line.GetLength()), nullptr, nullptr,
                       FALSE, 0, nullptr, nullptr, &startup, &process)) {
      process_.Reset(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  if (!process_) {
    ADD_FAILURE() << "cannot start the stand-in service: " << GetLastError();
    return;
  }
  const HANDLE waits[] = {ready_.Get(), process_.Get()};
  EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, kStartTimeout), WAIT_OBJECT_0)
      << "the stand-in service did not start: " << command_line.c_str();
}

UniqueHandle StandInService::RegisterAndStart(const QxStr& command_line) {
  manager_.Reset(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
  service_.Reset(CreateServiceA(manager_.Get(), service_name_.c_str(), service_name_.c_str(),
                                SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                SERVICE_ERROR_IGNORE, command_line.c_str(), nullptr, nullptr,
                                nullptr, nullptr, nullptr));
  if (!service_ || !StartServiceA(service_.Get(), 0, nullptr)) return {};
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!QueryServiceStatusEx(service_.Get(), SC_STATUS_PROCESS_INFO,
                            reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
    return {};
  }
  return UniqueHandle(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION,
                                  FALSE, status.dwProcessId));
}

StandInService::~StandInService() {
  if (process_) {
    SetEvent(stop_.Get());
    if (WaitForSingleObject(process_.Get(), kStopTimeout) != WAIT_OBJECT_0) {
      ADD_FAILURE() << "the stand-in service did not stop";
      TerminateProcess(process_.Get(), 1);
    }
  }
  RemoveService();
}

// Gone from the service manager before the next service of the same name is made.
void StandInService::RemoveService() {
  if (!service_) return;
  DeleteService(service_.Get());
  service_.Reset();
  for (DWORD waited = 0; waited < kStopTimeout; waited += kRemovalPoll) {
    const UniqueServiceHandle left(
        OpenServiceA(manager_.Get(), service_name_.c_str(), SERVICE_QUERY_STATUS));
    if (!left) return;
    Sleep(kRemovalPoll);
  }
  ADD_FAILURE() << "the stand-in service was not removed";
}

std::vector<RequestFields> StandInService::Requests() const {
  std::vector<RequestFields> requests;
  std::istringstream lines(folder_.Read("requests.log"));
  for (std::string line; std::getline(lines, line);) {
    RequestFields& fields = requests.emplace_back();
    std::istringstream parts(line);
    for (std::string part; std::getline(parts, part, '\t');) {
      const std::size_t equals = part.find('=');
      fields[part.substr(0, equals)] = part.substr(equals + 1);
    }
  }
  return requests;
}

KeyLibraryFolder::KeyLibraryFolder(bool with_library) {
  saved_.ReleaseBuffer(
      GetEnvironmentVariableA("CommonProgramFiles", saved_.GetBuffer(MAX_PATH), MAX_PATH));
  const QxStr folder = folder_.Path();
  SetEnvironmentVariableA("CommonProgramFiles", folder.Slice(0, folder.GetLength() - 1).c_str());
  folder_.Write("Vantrell\\bin\\placeholder", "");
  if (with_library) {
    EXPECT_TRUE(CopyFileA(BuildPath("tests\\VntlSeed.dll").c_str(), LibraryPath().c_str(), FALSE));
  }
}

KeyLibraryFolder::~KeyLibraryFolder() {
  SetEnvironmentVariableA("CommonProgramFiles", saved_.c_str());
}
