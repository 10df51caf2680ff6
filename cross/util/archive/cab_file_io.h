// The file and memory calls that the cabinet writer and reader make through us: the C runtime's
// low-level, handle-based file calls, whose flags the cabinet library speaks.
#pragma once

#include "cross/util/base/win32.h"

#include <fci.h>
#include <fdi.h>

#include "cross/util/files/file_reading.h"

namespace cab_io {

// On failure these give the runtime's error number. A file opened only to be read is shared with
// readers alone, and must be a disk file.
INT_PTR Open(const char* path, int flags, int permissions, int& error,
             ReadSharing sharing = ReadSharing::kReadersOnly);
UINT Read(INT_PTR file, void* buffer, UINT size, int& error);
UINT Write(INT_PTR file, const void* buffer, UINT size, int& error);
int Close(INT_PTR file, int& error);
long Seek(INT_PTR file, long distance, int origin, int& error);
int Delete(const char* path, int& error);

// The reader's callbacks, which have no error argument.
FNALLOC(Alloc);
FNFREE(Free);
FNOPEN(ReaderOpen);
FNREAD(ReaderRead);
FNWRITE(ReaderWrite);
FNCLOSE(ReaderClose);
FNSEEK(ReaderSeek);

}  // namespace cab_io
