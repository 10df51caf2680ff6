#include "tests/support/stand_in_service.h"

#include <sstream>

#include "tests/support/test.h"

namespace {

constexpr DWORD kStartTimeout = 30 * 1000;
constexpr DWORD kStopTimeout = 10 * 1000;

}  // namespace

QxStr NewProviderId() {
  static int count = 0;
  return QxStr::Format("t%lu_%d", GetCurrentProcessId(), ++count);
}

StandInService::StandInService(const QxStr& provider_id, const QxStr& options)
    : ready_(CreateEventA(nullptr, TRUE, FALSE, ("repair_service_ready_" + provider_id).c_str())),
      stop_(CreateEventA(nullptr, TRUE, FALSE, ("repair_service_stop_" + provider_id).c_str())) {
  QxStr command_line =
      QxStr::Format("\"%s\" %s \"%s\" %s", BuildPath("repair_service.exe").c_str(),
                    provider_id.c_str(), folder_.Path("requests.log").c_str(), options.c_str());
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.GetBuffer(command_line.GetLength()), nullptr, nullptr,
                      FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "cannot start the stand-in service: " << GetLastError();
    return;
  }
  process_.Reset(process.hProcess);
  CloseHandle(process.hThread);
  const HANDLE waits[] = {ready_.Get(), process_.Get()};
  EXPECT_EQ(WaitForMultipleObjects(2, waits, FALSE, kStartTimeout), WAIT_OBJECT_0)
      << "the stand-in service did not start: " << command_line.c_str();
}

StandInService::~StandInService() {
  if (!process_) return;
  SetEvent(stop_.Get());
  if (WaitForSingleObject(process_.Get(), kStopTimeout) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the stand-in service did not stop";
    TerminateProcess(process_.Get(), 1);
  }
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
