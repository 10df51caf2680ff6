// Creating a process: as the interactive console user when this process is a privileged service
// and the caller asks for it, otherwise with the caller's own token.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"
#include "cross/util/system/os_version.h"
#include "cross/util/system/run_flags.h"

// CreateProcessA's arguments without an environment (the child inherits this one), and the run
// flags. Every failure of the console user's way falls back to CreateProcessA; only that one's
// failure, and bad arguments, are reported.
bool CreateProcessVariantWrapper(const char* application, char* command_line,
                                 SECURITY_ATTRIBUTES* process_attributes,
                                 SECURITY_ATTRIBUTES* thread_attributes, BOOL inherit_handles,
                                 DWORD creation_flags, const char* directory,
                                 STARTUPINFOA* startup_info, PROCESS_INFORMATION* process_info,
                                 DWORD run_flags);

// The two calls that create the child, in one table, so that a test can refuse the console user's
// way and watch what the fallback is given. Process-wide; set by a test before the calls it
// watches.
struct ProcessCreationCalls {
  // Null: the one bound from advapi32.dll, which older systems lack.
  decltype(CreateProcessAsUserA)* create_process_as_user = nullptr;
  decltype(CreateProcessA)* create_process = CreateProcessA;
};
ProcessCreationCalls& QwProcessCreationCalls();

// Whether this process may act for the console user: it can get that user's token, or could if
// someone were logged on.
bool QwIsProcessAccountMemberOfTCB();

// Waits up to 30 seconds for a console session to appear.
bool QwQueryConsoleUserToken(UniqueHandle& token);

inline constexpr char kUserDesktop[] = "winsta0\\default";
inline constexpr char kLogonDesktop[] = "winsta0\\winlogon";

// The desktop for CreateProcessA, which matters before Vista only, for a child meant for the
// console user: the user's while someone is logged on. Null leaves it to the system.
template <class ExplorerRunning>
const char* QwPickFallbackDesktop(DWORD run_flags, int os_version_code,
                                  ExplorerRunning explorer_running) {
  constexpr DWORD kConsoleUser = kRunAsConsoleUser | kRunConsoleSession;
  if (os_version_code >= kOsVista || (run_flags & kConsoleUser) != kConsoleUser) return nullptr;
  return explorer_running() ? kUserDesktop : kLogonDesktop;
}
