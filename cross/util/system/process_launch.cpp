#include "cross/util/system/process_launch.h"

#include <wtsapi32.h>

#include <string>

#include "cross/util/base/dynamic_library.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/system/environment.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/process_list.h"
#include "cross/util/system/system_path_map.h"

namespace {

constexpr DWORD kNoSession = 0xFFFFFFFF;
constexpr DWORD kSessionRetryMs = 100;
constexpr DWORD kConsoleSessionWaitMs = 1000;
constexpr int kConsoleSessionWaits = 30;
constexpr DWORD kInputIdleMs = 100;
constexpr int kInputIdleWaits = 2;
constexpr DWORD kServiceTokenAccess = TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY |
                                      TOKEN_ADJUST_PRIVILEGES | TOKEN_ADJUST_GROUPS |
                                      TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID | READ_CONTROL;
constexpr char kDefaultDirectory[] = "c:\\";

void RaiseInvalidArgument(const char* text) {
  QxPushError(ERROR_INVALID_PARAMETER, text);
  QxTrace::TraceError(kTraceErrors, "[%lx] Error: %s (%ld)", GetCurrentThreadId(), text,
                      ERROR_INVALID_PARAMETER);
}

void WaitForInputIdleBriefly(HANDLE process) {
  for (int wait = 0; wait < kInputIdleWaits; ++wait) {
    if (WaitForInputIdle(process, kInputIdleMs) != WAIT_TIMEOUT) return;
  }
}

QxStr GetEnvironment(const char* name) {
  return QwReadEnvironment(name, MAX_PATH).value_or(QxStr());
}

// The arguments of CreateProcessA, as the console user's way and the fallback both take them.
struct Launch {
  const char* application;
  char* command_line;
  SECURITY_ATTRIBUTES* process_attributes;
  SECURITY_ATTRIBUTES* thread_attributes;
  BOOL inherit_handles;
  DWORD creation_flags;
  const char* directory;
  STARTUPINFOA* startup_info;
  PROCESS_INFORMATION* process_info;
  DWORD run_flags;
};

// The entry points of the console user's way, which older systems lack.
struct ConsoleUserCalls {
  decltype(WTSGetActiveConsoleSessionId)* get_console_session = nullptr;
  decltype(CreateProcessAsUserA)* create_process_as_user = nullptr;
  decltype(OpenProcessToken)* open_process_token = nullptr;
  decltype(DuplicateTokenEx)* duplicate_token = nullptr;
  decltype(SetTokenInformation)* set_token_information = nullptr;
};

// A primary token of this process moved into the console session, and the desktop for it.
UniqueHandle MakeConsoleSessionToken(const ConsoleUserCalls& calls, const char*& desktop) {
  DWORD session = calls.get_console_session();
  if (session == kNoSession) {
    SleepEx(kSessionRetryMs, TRUE);
    session = calls.get_console_session();
  }
  UniqueHandle process_token;
  if (!calls.open_process_token(GetCurrentProcess(), kServiceTokenAccess, process_token.Put())) {
    QxTrace::TraceWarning(kTraceErrors, "Failed to obtain token of current process (service)");
    return {};
  }
  UniqueHandle token;
  if (!calls.duplicate_token(process_token.Get(), MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                             TokenPrimary, token.Put())) {
    QxTrace::TraceWarning(kTraceErrors, "Failed to duplicate token of current process (service)");
    return {};
  }
  if (!calls.set_token_information(token.Get(), TokenSessionId, &session, sizeof session)) {
    QxTrace::TraceWarning(kTraceErrors, "Failed to sesion id in access token");
    return {};
  }
  desktop = session != kNoSession ? kUserDesktop : kLogonDesktop;
  return token;
}

bool CreateAsConsoleUser(const Launch& launch) {
  const DynamicLibrary kernel = DynamicLibrary::LoadSystem("kernel32.dll");
  const DynamicLibrary advapi = DynamicLibrary::LoadSystem("advapi32.dll");
  if (!kernel || !advapi) {
    QxTrace::TraceError(kTraceErrors, "Failed to load libraries hKernel32=[%p],hAdvApi32=[%p]",
                        static_cast<void*>(kernel.Get()), static_cast<void*>(advapi.Get()));
    return false;
  }
  ConsoleUserCalls calls;
  if (!kernel.Bind(calls.get_console_session, "WTSGetActiveConsoleSessionId") |
      !advapi.Bind(calls.create_process_as_user, "CreateProcessAsUserA") |
      !advapi.Bind(calls.open_process_token, "OpenProcessToken") |
      !advapi.Bind(calls.duplicate_token, "DuplicateTokenEx") |
      !advapi.Bind(calls.set_token_information, "SetTokenInformation")) {
    QxTrace::TraceError(kTraceErrors,
                        "One or more function pointers are null GetActiveConsoleSessionId=%p,"
                        "CreateProcessAsUser=%p,OpenProcessToken=%p,DuplicateTokenEx=%p,"
                        "SetTokenInformation=%p,ThreadID=[%lx],",
                        reinterpret_cast<void*>(calls.get_console_session),
                        reinterpret_cast<void*>(calls.create_process_as_user),
                        reinterpret_cast<void*>(calls.open_process_token),
                        reinterpret_cast<void*>(calls.duplicate_token),
                        reinterpret_cast<void*>(calls.set_token_information), GetCurrentThreadId());
    return false;
  }
  if (auto* const replaced = QwProcessCreationCalls().create_process_as_user) {
    calls.create_process_as_user = replaced;
  }
  // Without the console session there is no token to create the child with.
  if (!(launch.run_flags & kRunConsoleSession)) return false;
  const char* desktop = nullptr;
  const UniqueHandle token = MakeConsoleSessionToken(calls, desktop);
  if (!token) return false;
  // The desktop is this way's alone: the caller's start-up information stays as it came, so that
  // the fallback leaves the desktop to the system.
  STARTUPINFOA startup_info = *launch.startup_info;
  startup_info.lpDesktop = const_cast<char*>(desktop);
  if (!calls.create_process_as_user(token.Get(), launch.application, launch.command_line,
                                    launch.process_attributes, launch.thread_attributes,
                                    launch.inherit_handles,
                                    launch.creation_flags | CREATE_UNICODE_ENVIRONMENT, nullptr,
                                    launch.directory, &startup_info, launch.process_info)) {
    QxTrace::TraceWarning(kTraceErrors,
                          "Failed create process using CreateProcessAsUser %s, ErrorCode=%lu.Will "
                          "Try to create using CreateProcess",
                          launch.command_line ? launch.command_line : "", GetLastError());
    return false;
  }
  WaitForInputIdleBriefly(launch.process_info->hProcess);
  return true;
}

bool CreateAsCaller(const Launch& launch) {
  DWORD creation_flags = launch.creation_flags;
  if (launch.run_flags & kRunAsConsoleUser) {
    QxTrace::TraceWarning(kTraceErrors,
                          "Falling back to use CreateProcess as CreateProcessAsUser could not be "
                          "called");
    creation_flags |= CREATE_UNICODE_ENVIRONMENT;
  }
  if (const char* desktop = QwPickFallbackDesktop(launch.run_flags, QwGetOsVersionEx(), [] {
        return QwGetExplorerProcessId().has_value();
      })) {
    launch.startup_info->lpDesktop = const_cast<char*>(desktop);
  }
  if (!QwProcessCreationCalls().create_process(
          launch.application, launch.command_line, launch.process_attributes,
          launch.thread_attributes, launch.inherit_handles, creation_flags, nullptr,
          launch.directory, launch.startup_info, launch.process_info)) {
    QxRaiseLastError();
    return false;
  }
  QxTrace::TraceWarning(kTraceErrors, "Created process using CreateProcess %s",
                        launch.command_line ? launch.command_line : "");
  WaitForInputIdleBriefly(launch.process_info->hProcess);
  return true;
}

}  // namespace

bool CreateProcessVariantWrapper(const char* application, char* command_line,
                                 SECURITY_ATTRIBUTES* process_attributes,
                                 SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                                 DWORD creation_flags, const char* directory,
                                 STARTUPINFOA* startup_info, PROCESS_INFORMATION* process_info,
                                 DWORD run_flags) {
  QxTrace::TraceError(kTraceErrors, "Inside CreateProcessVariantWrapper %lu", GetCurrentThreadId());
  if (!application && !command_line) {
    RaiseInvalidArgument("ERROR_INVALID_PARAMETER");
    return false;
  }
  if (!startup_info || !process_info) {
    RaiseInvalidArgument("StartupInfo and/or Process Info is empty");
    return false;
  }
  if (startup_info->cb != sizeof(STARTUPINFOA)) {
    RaiseInvalidArgument("Startupinfo is not initialized");
    return false;
  }

  // A command written for the sysnative alias still runs where that alias is missing.
  std::optional<QxStr> mapped_application;
  std::optional<QxStr> mapped_directory;
  std::string mapped_command_line;
  if (QwIsWow64()) {
    if (application) mapped_application = QwSysnativeToSystem32(application, PathText::kSinglePath);
    if (directory) mapped_directory = QwSysnativeToSystem32(directory, PathText::kSinglePath);
    if (command_line) {
      if (const std::optional<QxStr> mapped =
              QwSysnativeToSystem32(command_line, PathText::kCommandLine)) {
        mapped_command_line = mapped->View();
        command_line = mapped_command_line.data();
      }
    }
  }
  if (mapped_application) application = mapped_application->c_str();
  if (mapped_directory) directory = mapped_directory->c_str();
  QxStr default_directory;
  if (!directory) {
    default_directory = GetEnvironment("TMP");
    if (default_directory.IsEmpty()) default_directory = kDefaultDirectory;
    directory = default_directory.c_str();
  }

  const Launch launch{application,     command_line,   process_attributes, thread_attributes,
                      inherit_handles, creation_flags, directory,          startup_info,
                      process_info,    run_flags};
  if ((run_flags & kRunAsConsoleUser) && QwGetOsVersionEx() >= kOsWinXp &&
      QwIsProcessAccountMemberOfTCB() && CreateAsConsoleUser(launch)) {
    return true;
  }
  return CreateAsCaller(launch);
}

ProcessCreationCalls& QwProcessCreationCalls() {
  static ProcessCreationCalls calls;
  return calls;
}

bool QwQueryConsoleUserToken(UniqueHandle& token) {
  const DynamicLibrary kernel = DynamicLibrary::LoadSystem("kernel32.dll");
  const DynamicLibrary terminal_services = DynamicLibrary::LoadSystem("Wtsapi32.dll");
  const auto get_console_session =
      kernel.Find<decltype(WTSGetActiveConsoleSessionId)>("WTSGetActiveConsoleSessionId");
  const auto query_user_token =
      terminal_services.Find<decltype(WTSQueryUserToken)>("WTSQueryUserToken");
  if (!get_console_session || !query_user_token) return false;
  DWORD session = get_console_session();
  for (int wait = 0; session == kNoSession && wait < kConsoleSessionWaits; ++wait) {
    SleepEx(kConsoleSessionWaitMs, TRUE);
    session = get_console_session();
  }
  return session != kNoSession && query_user_token(session, token.Put());
}

bool QwIsProcessAccountMemberOfTCB() {
  QxTrace::TraceError(kTraceErrors, "QwIsProcessAccountMemberOfTCB%lu", GetCurrentThreadId());
  UniqueHandle token;
  if (QwQueryConsoleUserToken(token)) return true;
  if (GetLastError() != ERROR_NO_TOKEN) return false;
  QxTrace::TraceWarning(kTraceErrors,
                        "Inside function ProcessAccountPrivCheck : Invoking Process Account is has "
                        "SE_TCB_NAME privilege");
  return true;
}
