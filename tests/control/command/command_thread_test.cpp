#include "control/command/command_thread.h"

#include <atomic>

#include "tests/support/test.h"

namespace {

// An object that tells when its last reference went.
class Counted final : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (!IsEqualIID(iid, IID_IUnknown)) return *out = nullptr, E_NOINTERFACE;
    *out = this;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --references;
    if (left == 0) last_release_thread = GetCurrentThreadId();
    return left;
  }

  std::atomic<ULONG> references = 1;
  std::atomic<DWORD> last_release_thread = 0;
};

// Waits while serving calls into the test's apartment.
void Await(HANDLE event) {
  DWORD index = 0;
  ASSERT_EQ(CoWaitForMultipleHandles(0, 10000, 1, &event, &index), S_OK);
}

class Worker : public testing::Test {
 protected:
  Worker() { CoInitialize(nullptr); }
  ~Worker() override { CoUninitialize(); }

  HRESULT Start(CommandRunner run, IUnknown* output) {
    return thread_.Start(MakeBstr(L"/newissue").Get(), 1, 2, output, &context_, &caller_,
                         ComPtr<IUnknown>(&owner_), std::move(run));
  }
  // The worker lets its interfaces go in its own apartment, which calls into this one.
  void AwaitEnd() {
    for (int tries = 0; thread_.IsRunning() && tries < 1000; ++tries) {
      MSG message;
      while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
      Sleep(10);
    }
    EXPECT_FALSE(thread_.IsRunning());
  }

  Counted owner_, output_, context_, caller_;
  CommandThread thread_;
};

TEST_F(Worker, RunsOneCommandAtATimeAndHoldsItsOwnerToTheEnd) {
  const UniqueHandle started(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  const UniqueHandle finish(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  std::atomic<DWORD> thread = 0;
  ASSERT_EQ(Start(
                [&](const QueuedCommand& queued) {
                  thread = GetCurrentThreadId();
                  EXPECT_EQ(QxBSTRToAnsi(queued.command.Get()), "/newissue");
                  EXPECT_EQ(queued.first + queued.second, 3u);
                  SetEvent(started.Get());
                  WaitForSingleObject(finish.Get(), 10000);
                },
                &output_),
            S_OK);
  Await(started.Get());
  EXPECT_NE(thread, GetCurrentThreadId());
  EXPECT_GT(owner_.references, 1u);
  EXPECT_EQ(Start([](const QueuedCommand&) { ADD_FAILURE(); }, &output_), E_FAIL);

  SetEvent(finish.Get());
  AwaitEnd();
  EXPECT_EQ(owner_.references, 1u);
  EXPECT_EQ(output_.references, 1u);
  EXPECT_EQ(caller_.references, 1u);
}

TEST_F(Worker, LetsAnOwnerThatEveryoneElseLetGoEndOnItsOwnThread) {
  ASSERT_EQ(Start([](const QueuedCommand&) {}, &output_), S_OK);
  owner_.Release();
  AwaitEnd();
  EXPECT_EQ(owner_.references, 0u);
  EXPECT_EQ(owner_.last_release_thread, GetCurrentThreadId());
}

TEST_F(Worker, RefusesACommandWithoutEveryInterface) {
  bool ran = false;
  EXPECT_EQ(Start([&](const QueuedCommand&) { ran = true; }, nullptr), E_FAIL);
  AwaitEnd();
  EXPECT_FALSE(ran);
  // Nothing that was marshalled for the refused command keeps the others alive.
  EXPECT_EQ(context_.references, 1u);
  EXPECT_EQ(owner_.references, 1u);
}

}  // namespace
