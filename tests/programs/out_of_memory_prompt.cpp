// A host without a string table of its own: "out_of_memory_prompt MODULE" starts up as the DLL
// does, for MODULE's strings, then runs the out-of-memory handler and prints the caption of the
// box that it shows, which another thread answers with Retry.
#include "cross/util/base/win32.h"

#include <cstdio>
#include <string>
#include <thread>

#include "cross/util/diagnostics/out_of_memory.h"
#include "cross/util/startup/start_up.h"

namespace {

constexpr DWORD kPoll = 10;
constexpr DWORD kPatience = 10000;

// The message box is the thread's only dialog.
BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770") return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const HMODULE module =
      LoadLibraryExA(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!module) return 3;
  QwStartModule(module);
  const DWORD prompting = GetCurrentThreadId();
  std::string caption = "no box";
  std::thread answer([&] {
    for (DWORD waited = 0; waited < kPatience; waited += kPoll) {
      HWND box = nullptr;
      EnumThreadWindows(prompting, FindDialog, reinterpret_cast<LPARAM>(&box));
      if (box) {
        char text[MAX_PATH] = {};
        GetWindowTextA(box, text, sizeof text);
        caption = text;
        PostMessageA(box, WM_COMMAND, IDRETRY, 0);
        return;
      }
      Sleep(kPoll);
    }
  });
  QxOutOfMemoryHandler();
  answer.join();
  std::printf("caption: %s\n", caption.c_str());
  return 0;
}
