// Small private forms of the text-file layer and the context's encoding that key/value and table
// files need, until the shared ones are in place.
#pragma once

#include <cstdio>
#include <optional>
#include <string_view>

#include "cross/util/system/handle.h"
#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

namespace keyvalue_pending {

// An open text file, whose lines are ANSI text whatever the encoding on disk.
class TextFile {
 public:
  // Reading takes the encoding from the byte-order mark; writing writes the encoding's mark.
  // TODO: switch to QwOpenTextFile.
  static std::optional<TextFile> Open(const QxStr& path, const char* mode, Encoding encoding);

  Encoding GetEncoding() const { return encoding_; }

  // The next piece of a line, with its line end; none at the end. The shared reader cuts a long
  // line into pieces of `limit` bytes; this one hands over whole lines, and so never splits a
  // character.
  // TODO: switch to QwReadTextLine.
  std::optional<QxStr> ReadLine(std::size_t limit);
  // TODO: switch to QwWriteText.
  bool Write(std::string_view text);

  bool HasError() const { return std::ferror(file_.Get()) != 0; }
  // False when what was written did not all reach the disk.
  bool Close();

 private:
  using UniqueFile = UniqueResource<FILE*, std::fclose>;

  TextFile(FILE* file, Encoding encoding) : file_(file), encoding_(encoding) {}

  UniqueFile file_;
  Encoding encoding_;
};

// TODO: switch to ZkcGetEncoding.
inline Encoding GetContextEncoding() { return Encoding::kUtf8; }

}  // namespace keyvalue_pending
