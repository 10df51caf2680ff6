// Opening a named file to read it: one rule for every reader of a file that a caller names.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"

// Who else may write a file while it is read.
enum class ReadSharing {
  // Nobody, so that a file rewritten in place meanwhile is never read as a mix of two versions.
  // The product's own writers replace a file by renaming a whole copy over it, which asks for no
  // write access to it, but holds the file for the instant of the rename, which the open waits
  // out; a writer that keeps the file open makes the open fail within a second.
  kReadersOnly,
  // Another program's file, such as a log that it holds open for writing all along, read as it
  // stands.
  kWithWriters,
};

// Only a disk file is opened: a console, a serial port, a printer or a pipe, whose read may wait
// for ever, is refused at once with ERROR_BAD_FILE_TYPE, as a file that can't be opened is.
UniqueHandle QwOpenForReading(const QxStr& path, ReadSharing sharing,
                              DWORD flags = FILE_FLAG_SEQUENTIAL_SCAN);

// The same as a C runtime descriptor opened with `flags` (_O_RDONLY and _O_BINARY or _O_TEXT);
// -1 when it can't be opened.
int QwOpenDescriptorForReading(const QxStr& path, ReadSharing sharing, int flags);

// The same as a C runtime stream, for a read mode of fopen's ("r", "rb", "rt").
UniqueFile QwOpenStreamForReading(const QxStr& path, ReadSharing sharing, const char* mode = "rb");
