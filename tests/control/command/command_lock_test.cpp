#include "control/command/command_lock.h"

#include <atomic>
#include <thread>

#include "cross/util/com/com_ptr.h"
#include "tests/support/test.h"

namespace {

// An object of the test's apartment that notes when another apartment asks it for a stream.
class Asked final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (IsEqualIID(iid, IID_IStream)) asked = true;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override { return --references; }

  std::atomic<ULONG> references = 1;
  std::atomic<bool> asked = false;
};

TEST(CommandLock, ServesCallsIntoTheWaitingApartmentSoNeitherSideHangs) {
  CoInitialize(nullptr);
  CommandLock lock;
  Asked object;
  ComPtr<IStream> marshalled;
  ASSERT_EQ(CoMarshalInterThreadInterfaceInStream(IID_IUnknown, &object, marshalled.Put()), S_OK);
  const UniqueHandle held(CreateEventA(nullptr, TRUE, FALSE, nullptr));

  // The worker holds the lock while it calls into this apartment, as a command calls the agent.
  std::thread worker([&] {
    CoInitialize(nullptr);
    const CommandLock::Hold hold(lock);
    SetEvent(held.Get());
    ComPtr<IUnknown> proxy;
    CoGetInterfaceAndReleaseStream(marshalled.Detach(), IID_IUnknown, proxy.PutVoid());
    EXPECT_FALSE(proxy.As<IStream>());
    proxy.Reset();
    CoUninitialize();
  });
  WaitForSingleObject(held.Get(), INFINITE);
  {
    const CommandLock::Hold page(lock);
    EXPECT_TRUE(object.asked);
    // The thread that holds the lock may take it again.
    const CommandLock::Hold again(lock);
  }
  worker.join();
  EXPECT_EQ(object.references, 1u);
  CoUninitialize();
}

}  // namespace
