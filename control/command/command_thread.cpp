#include "control/command/command_thread.h"

#include <array>
#include <memory>

#include "cross/util/com/worker_thread.h"

namespace {

// An interface marshalled for another apartment of this process. Marshalled data that nobody
// took is released with the stream, so that the object it names is not kept alive.
class MarshalledInterface {
 public:
  explicit MarshalledInterface(IUnknown* object) {
    if (object) CoMarshalInterThreadInterfaceInStream(IID_IUnknown, object, stream_.Put());
  }
  MarshalledInterface(const MarshalledInterface&) = delete;
  MarshalledInterface& operator=(const MarshalledInterface&) = delete;
  ~MarshalledInterface() {
    if (!stream_) return;
    CoReleaseMarshalData(stream_.Get());
  }

  explicit operator bool() const { return static_cast<bool>(stream_); }

  // In the calling thread's apartment; once only.
  ComPtr<IUnknown> Unmarshal() {
    ComPtr<IUnknown> object;
    if (stream_) CoGetInterfaceAndReleaseStream(stream_.Detach(), IID_IUnknown, object.PutVoid());
    return object;
  }

 private:
  ComPtr<IStream> stream_;
};

struct Handover {
  Bstr command;
  DWORD first;
  DWORD second;
  std::array<std::unique_ptr<MarshalledInterface>, 3> interfaces;
  ComPtr<IUnknown> owner;
  // The owner as its own apartment serves it, through which its last reference goes home.
  std::unique_ptr<MarshalledInterface> owner_at_home;
  CommandRunner run;
};

void RunQueuedCommand(Handover& handover) {
  const HRESULT initialized = CoInitialize(nullptr);
  QueuedCommand queued{std::move(handover.command),
                       handover.first,
                       handover.second,
                       handover.interfaces[0]->Unmarshal(),
                       handover.interfaces[1]->Unmarshal(),
                       handover.interfaces[2]->Unmarshal()};
  if (queued.output && queued.context && queued.caller) handover.run(queued);
  queued = {};
  // The page and the agent may have let the owner go meanwhile. Its last reference is then the
  // one that goes through its apartment, so that it ends on its own thread and releases the
  // page's site there; only when that apartment is gone does it end on this thread.
  ComPtr<IUnknown> at_home = handover.owner_at_home->Unmarshal();
  handover.owner.Reset();
  at_home.Reset();
  if (SUCCEEDED(initialized)) CoUninitialize();
}

}  // namespace

bool CommandThread::IsRunning() const {
  return worker_ && WaitForSingleObject(worker_.Get(), 0) == WAIT_TIMEOUT;
}

HRESULT CommandThread::Start(BSTR command, DWORD first, DWORD second, IUnknown* output,
                             IUnknown* context, IUnknown* caller, ComPtr<IUnknown> owner,
                             CommandRunner run) {
  if (IsRunning()) return E_FAIL;
  worker_.Reset();
  auto at_home = std::make_unique<MarshalledInterface>(owner.Get());
  auto handover =
      std::make_shared<Handover>(MakeBstr({command, SysStringLen(command)}), first, second,
                                 std::array{std::make_unique<MarshalledInterface>(output),
                                            std::make_unique<MarshalledInterface>(context),
                                            std::make_unique<MarshalledInterface>(caller)},
                                 std::move(owner), std::move(at_home), std::move(run));
  for (const auto& marshalled : handover->interfaces) {
    if (!*marshalled) return E_FAIL;
  }
  if (!*handover->owner_at_home) return E_FAIL;
  worker_ = StartWorkerThread([handover] { RunQueuedCommand(*handover); });
  return worker_ ? S_OK : E_FAIL;
}
