// Text files in the three encodings: opening them by their byte-order marks, and reading and
// writing them as ANSI text whatever the file holds.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cross/util/base/handle.h"
#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// What one read of a line gives at most, terminator included.
inline constexpr std::size_t kTextLineSize = 4096;

enum class Convert { kNo, kYes };

// The mode's first letter decides; other than "r", "w" or "a" it opens nothing.
// - "r" sets `encoding` from the file's mark and stands after the mark.
// - "w", and "a" on a new file, write the mark of `encoding` (none for ANSI).
// - "a" on an existing file writes no mark: it sets `encoding` to the file's, unless with
//   Convert::kYes the file could be re-encoded into `encoding` first.
// Without `encoding` this is a plain fopen. A UTF-16 file is always read and written in binary,
// because the C runtime's text mode works on bytes and would break its characters; its line ends
// stay as the file has them. After a successful open the thread's last error is 0.
UniqueFile QwOpenTextFile(const QxStr& path, const char* mode, Encoding* encoding = nullptr,
                          Convert convert = Convert::kNo);

// Reads the mark at the file's position and stands after it, or at the start of the file when
// there is none, which means ANSI.
Encoding QwDetectFileEncoding(FILE* file);
// These move back to the start of the file when the bytes are not the mark.
bool QwReadUtf8Bom(FILE* file);
bool QwReadUtf16Bom(FILE* file);
bool QwWriteUtf8Bom(FILE* file);
bool QwWriteUtf16Bom(FILE* file);

// One line as ANSI, with its line end, in fewer than `size` bytes: a longer line comes in pieces
// that split no character. None at the end of the file.
std::optional<QxStr> QwReadTextLine(FILE* file, Encoding encoding,
                                    std::size_t size = kTextLineSize);
inline std::optional<QxStr> QwFileGets(FILE* file, Encoding encoding,
                                       std::size_t size = kTextLineSize) {
  return QwReadTextLine(file, encoding, size);
}

// Keeps a piece of UTF-8 read from `file` from ending inside a sequence: cuts the sequence off and
// moves the file back to its start, which only a file in binary mode does exactly. False when the
// piece ends in bytes that start no sequence.
bool QwTrimPartialUtf8(std::string& piece, FILE* file);

// The length of `text` when all of it was written in the encoding, else 0; for ANSI, the number of
// bytes written.
std::size_t QwWriteText(std::string_view text, FILE* file, Encoding encoding);

// Writes in the given encoding, or without one in the context's.
QX_PRINTF(3, 4) std::size_t QwFilePrintf(FILE* file, Encoding encoding, const char* format, ...);
QX_PRINTF(2, 3) std::size_t QwFilePrintf(FILE* file, const char* format, ...);

// Re-encodes `source` into `destination`, or into itself when that is empty or the same path. A
// source already in the encoding is only copied. Nothing is replaced unless the new text was
// written whole.
bool QwConvertTextFile(const QxStr& source, const QxStr& destination, Encoding encoding);

// The whole file as ANSI, line ends as they are; empty when it can't be opened.
QxStr QwReadTextFile(const QxStr& path);
