#include "tests/support/debug_output.h"

#include <cstring>
#include <mutex>

#include "tests/support/test.h"

namespace {

// The layout that writers to the debugger output share with a monitor: the writer's process id,
// then its text, in one page.
constexpr DWORD kBufferSize = 4096;
constexpr DWORD kTextOffset = sizeof(DWORD);
constexpr DWORD kPollInterval = 50;

}  // namespace

DebugOutputCapture::DebugOutputCapture()
    : mutex_(CreateMutexA(nullptr, FALSE, "DBWinMutex")),
      mapping_(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBufferSize,
                                  "DBWIN_BUFFER")),
      buffer_ready_(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY")),
      data_ready_(CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY")) {
  if (mapping_) {
    buffer_ = static_cast<const char*>(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, 0, 0, 0));
  }
  if (!mutex_ || !buffer_ || !buffer_ready_ || !data_ready_) {
    ADD_FAILURE() << "the debugger output can't be read: " << GetLastError();
    return;
  }
  listener_ = std::thread([this] { Listen(); });
}

DebugOutputCapture::~DebugOutputCapture() {
  stop_ = true;
  if (listener_.joinable()) listener_.join();
  if (buffer_) UnmapViewOfFile(buffer_);
}

std::string DebugOutputCapture::GetText() const {
  const std::scoped_lock guard(lock_);
  return text_;
}

void DebugOutputCapture::Listen() {
  while (!stop_) {
    SetEvent(buffer_ready_.Get());
    if (WaitForSingleObject(data_ready_.Get(), kPollInterval) != WAIT_OBJECT_0) continue;
    DWORD writer = 0;
    std::memcpy(&writer, buffer_, sizeof writer);
    // The test's own process reports its failures there as well.
    if (writer == GetCurrentProcessId()) continue;
    const char* text = buffer_ + kTextOffset;
    const std::scoped_lock guard(lock_);
    text_.append(text, strnlen(text, kBufferSize - kTextOffset));
  }
}
