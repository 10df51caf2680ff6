/*
 * Starts threads that keep this module loaded while they run, and waits for them without stalling
 * the caller's windows. StartWorkerThread hands a Worker from the heap to RunWorker, which owns it
 * from then on and destroys it before the thread exits.
 */
#include "cross/util/com/worker_thread.h"

#include <memory>

#include "cross/util/com/boundary.h"
#include "cross/util/com/module_lock.h"

// The linker's name for the first byte of the module.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

struct Worker {
  UniqueModule mapping;
  ModuleLock lock;
  std::function<void()> work;
};

UniqueModule KeepThisModuleMapped() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(ThisModule(), path, MAX_PATH - 1);
  return UniqueModule(LoadLibraryA(path));
}

DWORD WINAPI RunWorker(void* parameter) {
  std::unique_ptr<Worker> worker(static_cast<Worker*>(parameter));
  GuardBoundary([&] {
    worker->work();
    return S_OK;
  });
  // Taken out before the reset, or destroying the worker could unmap the code that is running
  // here.
  const HMODULE mapping = worker->mapping.Detach();
  worker.reset();
  // With the lock gone the host may drop the DLL, so the last reference goes from outside it.
  FreeLibraryAndExitThread(mapping, 0);
}

// False when WM_QUIT is next.
bool DispatchMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
    if (message.message == WM_QUIT) return false;
    PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return true;
}

}  // namespace

HMODULE ThisModule() { return reinterpret_cast<HMODULE>(&__ImageBase); }

UniqueHandle StartWorkerThread(std::function<void()> work) {
  auto worker = std::make_unique<Worker>(KeepThisModuleMapped(), ModuleLock(), std::move(work));
  if (!worker->mapping) return {};
  DWORD id;
  UniqueHandle thread(CreateThread(nullptr, 0, RunWorker, worker.get(), 0, &id));
  // The thread owns the record once it exists. It may even have deleted it already, but release
  // only forgets the pointer.
  if (thread) worker.release();
  return thread;
}

bool WaitForWorker(HANDLE worker, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (!DispatchMessages()) break;
    // Unsigned, so it survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32.
    const DWORD elapsed = GetTickCount() - start;
    if (elapsed >= milliseconds) break;
    const DWORD woken =
        MsgWaitForMultipleObjects(1, &worker, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    // This value means new messages; after anything else the line below decides.
    if (woken != WAIT_OBJECT_0 + 1) break;
  }
  return WaitForSingleObject(worker, 0) == WAIT_OBJECT_0;
}
