// How requests reach the repair service: as one message on its named pipe, or, when the pipe is
// missing but the service runs, as WM_COPYDATA to its window; on either road only to the process
// that the service manager runs as the service. Each request opens and closes its own connection
// and waits for the reply; nothing here records errors.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/base/bytes.h"
#include "cross/util/base/handle.h"
#include "cross/util/repair/repair_records.h"

// The reply code of a request that the service carried out; any other code is a refusal.
inline constexpr DWORD kRepairDone = 0;
// What callers that count in reply codes take for "no service answered".
inline constexpr DWORD kRepairUnreachable = 1;

struct QwRepairRequest {
  QwRepairCommand command;
  ByteView payload;
};

// The command, the payload's length and the payload, as one pipe message carries them.
Bytes QwMakeRepairFrame(const QwRepairRequest& request);

// How long the service's window may take to answer one request.
inline constexpr DWORD kRepairWindowWait = 10 * 1000;

// The process of the calling thread's provider's service, as the service manager reports it; none
// when the service doesn't run. Requests go to this process alone, on either road.
std::optional<DWORD> QwGetRepairServiceProcess();

// The calling thread's provider's pipe in message mode, or none; none also when the pipe's other
// end is not the service's process. The service can identify the caller, never impersonate it.
UniqueHandle QwOpenRepairServicePipe();

// The call that opens the pipe, process-wide, which a test may watch: Wine lets a pipe's server
// act as its client whatever the client allows.
using RepairPipeOpen = decltype(CreateFileA);
RepairPipeOpen*& QwRepairPipeOpenCall();

// These give the reply code, or none when no whole reply came back.
std::optional<DWORD> QwTransactRepairPipe(HANDLE pipe, const QwRepairRequest& request);
// Only a window of the service's process with the service's title hears the request.
std::optional<DWORD> QwSendRepairCopyData(const QwRepairRequest& request,
                                          DWORD wait = kRepairWindowWait);
std::optional<DWORD> QwSendRepairRequest(const QwRepairRequest& request);

bool QwIsRepairServiceRunning(bool global);
// The first level from 1 to 5 whose mutex exists, else 0. Found once for each service in the
// process's life, so a service that gains a level later is still seen with the first.
unsigned QwGetRepairServiceCapability(bool global);
inline bool QwCanSendLargeRepairData() { return QwGetRepairServiceCapability(true) >= 1; }
inline bool QwCanEncryptRepairPackets() { return QwGetRepairServiceCapability(true) >= 2; }

// Off only when the machine's security key says exactly "false".
bool QwIsPacketEncryptionEnabled();
