#include "cross/util/diagnostics/out_of_memory.h"

#include <new>

#include "cross/util/text/qx_str.h"
#include "resources/string_ids.h"

namespace {

struct Prompt {
  QxStr text = QxStr::LoadString(IDS_OUT_OF_MEMORY);
  QxStr caption = QxStr::LoadString(IDS_MEMORY_ERROR);
};

const Prompt& GetPrompt() {
  static const Prompt prompt;
  return prompt;
}

}  // namespace

void InstallOutOfMemoryHandler() {
  // Loaded now, while there is memory for it.
  GetPrompt();
  std::set_new_handler(QxOutOfMemoryHandler);
}

void QxOutOfMemoryHandler() {
  const Prompt& prompt = GetPrompt();
  const int answer = QxMessageBox(nullptr, prompt.text.c_str(), prompt.caption.c_str(),
                                  MB_RETRYCANCEL | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
  if (answer != IDRETRY) ExitProcess(1);
}
