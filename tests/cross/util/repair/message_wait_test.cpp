#include "cross/util/repair/message_wait.h"

#include "tests/support/test.h"

namespace {

constexpr UINT kPing = WM_APP + 1;

class CountingWindow {
 public:
  CountingWindow() {
    WNDCLASSA window_class{};
    window_class.lpfnWndProc = Procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "CountingWindow";
    RegisterClassA(&window_class);
    window_ = CreateWindowExA(0, window_class.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10,
                              nullptr, nullptr, window_class.hInstance, nullptr);
    pings = 0;
  }
  ~CountingWindow() { DestroyWindow(window_); }
  HWND Get() const { return window_; }

  static inline int pings = 0;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kPing) return ++pings, 0;
    return DefWindowProcA(window, message, wparam, lparam);
  }

  HWND window_;
};

TEST(MessageWait, DispatchesWhileItWaits) {
  const CountingWindow window;
  PostMessageA(window.Get(), kPing, 0, 0);
  PostMessageA(window.Get(), kPing, 0, 0);
  DWORD start = GetTickCount();
  QwWaitPumpingMessages(300);
  EXPECT_GE(GetTickCount() - start, 250u);
  EXPECT_EQ(CountingWindow::pings, 2);

  start = GetTickCount();
  QwWaitPumpingMessages(0);
  QwWaitPumpingMessages(-5);
  EXPECT_LT(GetTickCount() - start, 100u);
}

TEST(MessageWait, StopsBeforeQuitAndLeavesIt) {
  const CountingWindow window;
  PostMessageA(window.Get(), kPing, 0, 0);
  PostQuitMessage(3);
  const DWORD start = GetTickCount();
  QwWaitPumpingMessages(5000);
  EXPECT_LT(GetTickCount() - start, 1000u);
  EXPECT_EQ(CountingWindow::pings, 1);
  MSG message;
  ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(message.wParam, 3u);
}

}  // namespace
