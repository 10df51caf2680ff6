// Small private forms of the path, temporary-file and file operations that locations need, until
// the shared ones are in place. Nothing outside locations and key/value files calls these.
#pragma once

#include "cross/util/system/win32.h"

#include <functional>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

namespace location_pending {

// A location cut into its parts: "http:" "\\host" "\dir\" "name" ".ext", or "" "C:" "\dir\"...
struct LocationParts {
  QxStr protocol;
  QxStr source;
  QxStr directory;
  QxStr file;
  QxStr extension;
};

// TODO: switch to QwSplitLocation.
LocationParts SplitLocation(std::string_view location);

// TODO: switch to QwGetTempFileName.
std::optional<QxStr> MakeTempFile(const char* prefix);

// TODO: switch to QwTempFile.
class TempFile {
 public:
  explicit TempFile(const char* prefix) : path_(MakeTempFile(prefix).value_or("")) {}
  TempFile(const TempFile&) = delete;
  ~TempFile();

  const QxStr& GetPath() const { return path_; }

 private:
  QxStr path_;
};

enum class MissingSource { kReport, kQuiet };

// TODO: switch to QwCopyFile.
bool CopyFile(const QxStr& source, const QxStr& destination, MissingSource missing);
// TODO: switch to QwDeleteFile.
bool DeleteFile(const QxStr& path);
// TODO: switch to QwCreateDirectoryPath.
bool CreateDirectoryPath(const QxStr& path);
// TODO: switch to QwRemoveDirectory.
bool RemoveDirectory(const QxStr& path);
// TODO: switch to QwDeleteTree.
bool DeleteTree(const QxStr& directory, bool delete_files);

// Has `write` fill a new file beside `destination`, then renames that file into place, so that a
// failure leaves the destination as it was. Reports nothing: the last error tells why it failed.
// TODO: switch to the shared "write beside the target, then rename" of the file utilities.
bool ReplaceFileWith(const QxStr& destination, const std::function<bool(const QxStr&)>& write);

}  // namespace location_pending
