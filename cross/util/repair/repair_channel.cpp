#include "cross/util/repair/repair_channel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

#include "cross/util/base/critical_section.h"
#include "cross/util/base/dynamic_library.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/repair/packet_key.h"
#include "cross/util/repair/repair_names.h"

namespace {

constexpr DWORD kPipeBusyWait = 20 * 1000;
constexpr std::size_t kMaxReplySize = 260;
// The service may learn who asks, to check the caller's rights, but never act as the caller: a
// process that made the pipe's name first could otherwise use the caller's rights.
constexpr DWORD kPipeSecurity = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

constexpr char kSecurityKey[] = "SOFTWARE\\Vantrell\\Security";
constexpr char kEncryptPacketsSetting[] = "auth_encrypt_packet";
// The text and its terminator, read into a buffer of just that size.
constexpr std::string_view kEncryptionOff{"false", sizeof "false"};

bool MutexExists(const QxStr& name) {
  return static_cast<bool>(UniqueHandle(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str())));
}

// Windows before Vista lacks it, and then no pipe's other end can be known.
bool GetPipeServerProcess(HANDLE pipe, ULONG& process) {
  using Function = decltype(GetNamedPipeServerProcessId);
  // Kernel32 stays loaded for the process's life, so the address outlives this handle.
  static Function* const get_server_process =
      DynamicLibrary::LoadSystem("kernel32.dll").Find<Function>("GetNamedPipeServerProcessId");
  return get_server_process && get_server_process(pipe, &process);
}

// Only the service's own end of the pipe: any process may create a pipe of that name, and
// nothing has been written to it when it is refused.
UniqueHandle OpenPipe(const QxStr& name, DWORD service_process) {
  for (;;) {
    UniqueHandle pipe(QwRepairPipeOpenCall()(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                             OPEN_EXISTING, kPipeSecurity, nullptr));
    if (pipe) {
      ULONG server = 0;
      if (!GetPipeServerProcess(pipe.Get(), server) || server != service_process) {
        return {};
      }
      DWORD mode = PIPE_READMODE_MESSAGE;
      if (!SetNamedPipeHandleState(pipe.Get(), &mode, nullptr, nullptr)) return {};
      return pipe;
    }
    if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeA(name.c_str(), kPipeBusyWait)) {
      return {};
    }
  }
}

std::optional<DWORD> ReadReplyCode(ByteView reply) {
  // A shorter reply would give a code made partly of bytes that never came.
  if (reply.size() < sizeof(DWORD)) return std::nullopt;
  DWORD code;
  std::memcpy(&code, reply.data(), sizeof code);
  return code;
}

struct WindowSearch {
  std::string_view title;
  DWORD service_process;
  DWORD wait;
  COPYDATASTRUCT data;
  std::optional<DWORD> reply;
};

// A window of any other process may carry the service's title, so only the service's own hears
// the request, and one that doesn't answer in time is given up.
BOOL CALLBACK SendToServiceWindow(HWND window, LPARAM context) {
  WindowSearch& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != search.service_process) return TRUE;
  // Room for one character more than the title, so that a longer one can't match cut short.
  std::array<char, MAX_PATH + 2> title;
  const int length = GetWindowTextA(window, title.data(), title.size());
  if (std::string_view(title.data(), std::max(length, 0)) != search.title) return TRUE;
  DWORD_PTR reply = 0;
  if (SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&search.data),
                          SMTO_NORMAL | SMTO_ABORTIFHUNG, search.wait, &reply)) {
    search.reply = static_cast<DWORD>(reply);
  }
  // One service window hears each request, whether it answered or not.
  return FALSE;
}

}  // namespace

Bytes QwMakeRepairFrame(const QwRepairRequest& request) {
  const DWORD header[] = {static_cast<DWORD>(request.command),
                          static_cast<DWORD>(request.payload.size())};
  Bytes frame(sizeof header + request.payload.size());
  std::memcpy(frame.data(), header, sizeof header);
  std::copy(request.payload.begin(), request.payload.end(), frame.begin() + sizeof header);
  return frame;
}

std::optional<DWORD> QwGetRepairServiceProcess() {
  const std::optional<QwRepairServiceNames> names = QwGetRepairServiceNames();
  if (!names) return std::nullopt;
  const UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
  if (!manager) return std::nullopt;
  const UniqueServiceHandle service(
      OpenServiceA(manager.Get(), names->service.c_str(), SERVICE_QUERY_STATUS));
  SERVICE_STATUS_PROCESS status{};
  DWORD needed = 0;
  if (!service || !QueryServiceStatusEx(service.Get(), SC_STATUS_PROCESS_INFO,
                                        reinterpret_cast<BYTE*>(&status), sizeof status, &needed)) {
    return std::nullopt;
  }
  // A service that doesn't run has no process, and the manager says 0.
  if (status.dwProcessId == 0) return std::nullopt;
  return status.dwProcessId;
}

RepairPipeOpen*& QwRepairPipeOpenCall() {
  static RepairPipeOpen* open = CreateFileA;
  return open;
}

UniqueHandle QwOpenRepairServicePipe() {
  const std::optional<QwRepairServiceNames> names = QwGetRepairServiceNames();
  const std::optional<DWORD> service = QwGetRepairServiceProcess();
  return names && service ? OpenPipe(names->pipe, *service) : UniqueHandle();
}

std::optional<DWORD> QwTransactRepairPipe(HANDLE pipe, const QwRepairRequest& request) {
  Bytes message = QwMakeRepairFrame(request);
  if (QwCanEncryptRepairPackets() && QwIsPacketEncryptionEnabled()) {
    std::optional<Bytes> encrypted = QwEncryptRepairFrame(message);
    SecureZeroMemory(message.data(), message.size());
    if (!encrypted) return std::nullopt;
    message = std::move(*encrypted);
  }

  std::array<std::uint8_t, kMaxReplySize> reply;
  DWORD read = 0;
  bool complete = TransactNamedPipe(pipe, message.data(), message.size(), reply.data(),
                                    reply.size(), &read, nullptr);
  if (!complete && GetLastError() != ERROR_MORE_DATA) return std::nullopt;
  const std::optional<DWORD> code = ReadReplyCode({reply.data(), read});
  // A reply longer than the service ever sends: its code is at its start, and the rest is read
  // only so that the message ends.
  while (!complete) {
    complete = ReadFile(pipe, reply.data(), reply.size(), &read, nullptr);
    if (!complete && GetLastError() != ERROR_MORE_DATA) return std::nullopt;
  }
  return code;
}

std::optional<DWORD> QwSendRepairCopyData(const QwRepairRequest& request, DWORD wait) {
  const std::optional<QwRepairServiceNames> names = QwGetRepairServiceNames();
  const std::optional<DWORD> service = QwGetRepairServiceProcess();
  if (!names || !service) return std::nullopt;
  WindowSearch search{names->service, *service, wait, {}, std::nullopt};
  search.data.dwData = static_cast<ULONG_PTR>(request.command);
  search.data.cbData = request.payload.size();
  search.data.lpData = const_cast<std::uint8_t*>(request.payload.data());
  EnumWindows(SendToServiceWindow, reinterpret_cast<LPARAM>(&search));
  return search.reply;
}

std::optional<DWORD> QwSendRepairRequest(const QwRepairRequest& request) {
  if (const UniqueHandle pipe = QwOpenRepairServicePipe()) {
    return QwTransactRepairPipe(pipe.Get(), request);
  }
  if (!QwIsRepairServiceRunning(true)) return std::nullopt;
  return QwSendRepairCopyData(request);
}

bool QwIsRepairServiceRunning(bool global) {
  const std::optional<QwRepairServiceNames> names = QwGetRepairServiceNames();
  return names && MutexExists(names->GetServiceMutex(global));
}

unsigned QwGetRepairServiceCapability(bool global) {
  const std::optional<QwRepairServiceNames> names = QwGetRepairServiceNames();
  if (!names) return 0;
  // By service, because each thread's context may serve another provider.
  static CriticalSection lock;
  static std::map<QxStr, unsigned, iTCHAR_less> levels;
  const QxStr service = names->GetServiceMutex(global);
  const std::scoped_lock hold(lock);
  const auto found = levels.find(service);
  if (found != levels.end()) return found->second;
  unsigned level = 0;
  for (unsigned n = 1; n <= kMaxRepairCapability && level == 0; ++n) {
    if (MutexExists(names->GetCapabilityMutex(n, global))) level = n;
  }
  levels.emplace(service, level);
  return level;
}

bool QwIsPacketEncryptionEnabled() {
  RegValue value;
  const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kSecurityKey, KEY_READ);
  return key.Query(kEncryptPacketsSetting, value, kEncryptionOff.size()) != ERROR_SUCCESS ||
         AsText(value.data) != kEncryptionOff;
}
