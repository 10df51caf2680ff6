// Whole lines of text files, however long, and the end of writing one.
#pragma once

#include <optional>

#include "cross/util/textfiles/text_file.h"

// The next line with its line end, joined from the pieces in which a long one is read, so that it
// is never taken for two lines.
std::optional<QxStr> QxReadWholeLine(FILE* file, Encoding encoding);

// Closes a file that was written; true when all that was written reached it.
bool QxCloseWrittenFile(UniqueFile& file);
