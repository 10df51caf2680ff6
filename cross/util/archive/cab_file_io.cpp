/*
 * Carries out the cabinet library's file and memory calls with the C runtime. Descriptors travel
 * as INT_PTR and are narrowed to int for each call. The functions with an error argument serve the
 * writer; the Reader ones wrap them and drop the error.
 */
#include "cross/util/archive/cab_file_io.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace cab_io {

namespace {

// _O_RDONLY is 0 and can't be tested for, so a file is opened for reading when none of these flags
// is set.
constexpr int kWritingFlags = _O_WRONLY | _O_RDWR | _O_CREAT | _O_TRUNC | _O_APPEND;

}  // namespace

INT_PTR Open(const char* path, int flags, int permissions, int& error, ReadSharing sharing) {
  if (!(flags & kWritingFlags)) {
    const int file = QwOpenDescriptorForReading(path, sharing, flags);
    // This opener leaves a Windows error rather than errno, so it is translated; a missing folder
    // counts as EACCES, not ENOENT.
    if (file == -1) error = GetLastError() == ERROR_FILE_NOT_FOUND ? ENOENT : EACCES;
    return file;
  }
  const int file = _open(path, flags, permissions);
  if (file == -1) error = errno;
  return file;
}

UINT Read(INT_PTR file, void* buffer, UINT size, int& error) {
  const int count = _read(static_cast<int>(file), buffer, size);
  if (count != static_cast<int>(size)) error = errno;
  // A failed call's -1 becomes the largest UINT, which the cabinet library takes as failure.
  return static_cast<UINT>(count);
}

UINT Write(INT_PTR file, const void* buffer, UINT size, int& error) {
  const int count = _write(static_cast<int>(file), buffer, size);
  if (count != static_cast<int>(size)) error = errno;
  return static_cast<UINT>(count);
}

int Close(INT_PTR file, int& error) {
  const int result = _close(static_cast<int>(file));
  if (result != 0) error = errno;
  return result;
}

long Seek(INT_PTR file, long distance, int origin, int& error) {
  const long position = _lseek(static_cast<int>(file), distance, origin);
  if (position == -1) error = errno;
  return position;
}

int Delete(const char* path, int& error) {
  const int result = std::remove(path);
  if (result != 0) error = errno;
  return result;
}

FNALLOC(Alloc) { return std::malloc(cb); }
FNFREE(Free) { std::free(pv); }

// The reader learns of failures from the results alone.
FNOPEN(ReaderOpen) {
  int ignored;
  return Open(pszFile, oflag, pmode, ignored);
}
FNREAD(ReaderRead) {
  int ignored;
  return Read(hf, pv, cb, ignored);
}
FNWRITE(ReaderWrite) {
  int ignored;
  return Write(hf, pv, cb, ignored);
}
FNCLOSE(ReaderClose) {
  int ignored;
  return Close(hf, ignored);
}
FNSEEK(ReaderSeek) {
  int ignored;
  return Seek(hf, dist, seektype, ignored);
}

}  // namespace cab_io
