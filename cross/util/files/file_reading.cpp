#include "cross/util/files/file_reading.h"

#include <fcntl.h>
#include <io.h>

#include <string_view>

namespace {

constexpr int kDescriptorFlags = _O_RDONLY | _O_BINARY | _O_TEXT;

// A save renames its copy over the file, and holds it for that instant; a writer that holds it
// for longer is still refused well within a page's patience.
constexpr DWORD kHeldWaitMs = 1000;
constexpr DWORD kHeldRetryMs = 10;

DWORD ShareModeOf(ReadSharing sharing) {
  return sharing == ReadSharing::kWithWriters ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                              : FILE_SHARE_READ;
}

}  // namespace

UniqueHandle QwOpenForReading(const QxStr& path, ReadSharing sharing, DWORD flags) {
  UniqueHandle file;
  for (DWORD waited = 0;; waited += kHeldRetryMs) {
    file.Reset(CreateFileA(path.c_str(), GENERIC_READ, ShareModeOf(sharing), nullptr, OPEN_EXISTING,
                           flags, nullptr));
    if (file || GetLastError() != ERROR_SHARING_VIOLATION || waited >= kHeldWaitMs) break;
    Sleep(kHeldRetryMs);
  }
  if (file && GetFileType(file.Get()) != FILE_TYPE_DISK) {
    file.Reset();
    SetLastError(ERROR_BAD_FILE_TYPE);
  }
  return file;
}

int QwOpenDescriptorForReading(const QxStr& path, ReadSharing sharing, int flags) {
  UniqueHandle file = QwOpenForReading(path, sharing);
  if (!file) return -1;
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.Get()), flags & kDescriptorFlags);
  // The descriptor owns the handle from now on.
  if (descriptor != -1) static_cast<void>(file.Detach());
  return descriptor;
}

UniqueFile QwOpenStreamForReading(const QxStr& path, ReadSharing sharing, const char* mode) {
  const bool text = std::string_view(mode).find('b') == std::string_view::npos;
  const int descriptor =
      QwOpenDescriptorForReading(path, sharing, _O_RDONLY | (text ? _O_TEXT : _O_BINARY));
  if (descriptor == -1) return {};
  UniqueFile stream(_fdopen(descriptor, mode));
  if (!stream) _close(descriptor);
  return stream;
}
