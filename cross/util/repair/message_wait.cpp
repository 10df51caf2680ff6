#include "cross/util/repair/message_wait.h"

#include "cross/util/base/handle.h"
#include "cross/util/base/scope_exit.h"

namespace {

// Posted by the wait's timer to the waiting thread.
constexpr UINT kWaitOver = 0x519;

void CALLBACK PostWaitOver(HWND, UINT, UINT_PTR, DWORD) {
  PostThreadMessageA(GetCurrentThreadId(), kWaitOver, 0, 0);
}

enum class Pumped { kQueueEmpty, kQuit, kWaitOver };

Pumped DispatchWaitingMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) return Pumped::kQuit;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    if (message.message == kWaitOver && !message.hwnd) return Pumped::kWaitOver;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return Pumped::kQueueEmpty;
}

}  // namespace

void QwWaitPumpingMessages(int milliseconds) {
  if (milliseconds <= 0) return;
  const UINT_PTR timer = SetTimer(nullptr, 0, milliseconds, PostWaitOver);
  if (!timer) {
    Sleep(milliseconds);
    return;
  }
  const ScopeExit kill_timer([&] { KillTimer(nullptr, timer); });
  // Nothing signals it: it is there so that the wait below has an object to wait on.
  const UniqueHandle never(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  if (!never) {
    Sleep(milliseconds);
    return;
  }

  const DWORD start = GetTickCount();
  for (;;) {
    if (DispatchWaitingMessages() != Pumped::kQueueEmpty) return;
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= static_cast<DWORD>(milliseconds)) return;
    const HANDLE handle = never.Get();
    MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds - elapsed, QS_ALLINPUT);
  }
}
