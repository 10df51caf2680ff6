#include "cross/util/system/win32.h"

#include <algorithm>

#include "cross/util/diagnostics/errors.h"
#include "cross/util/system/handle.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/xml/xml_tree.h"
#include "cross/util/xml/xml_writer.h"

namespace {

constexpr const char* kTemporaryPrefix = "_qw";
constexpr std::string_view kCurrentFolder = ".";

bool IsSeparator(char ch) { return ch == '\\' || ch == '/'; }

// The folder part of a path, its last separator included; empty when it has none.
std::string_view FolderOf(std::string_view path) {
  const std::size_t backslash = FindLastChar(path, '\\');
  const std::size_t slash = FindLastChar(path, '/');
  const std::size_t last = backslash == kNotFound ? slash
                           : slash == kNotFound   ? backslash
                                                  : std::max(backslash, slash);
  return last == kNotFound ? std::string_view() : path.substr(0, last + 1);
}

// Failures show when the file beside the target can't be made.
// TODO: switch to QwCreateDirectoryPath once the file utilities are on main.
void CreateFolderPath(std::string_view folder) {
  for (std::size_t i = 0; i < folder.size(); i += CharLength(folder, i)) {
    if (i > 0 && IsSeparator(folder[i]))
      CreateDirectoryA(QxStr(folder.substr(0, i)).c_str(), nullptr);
  }
}

// TODO: switch to the file utilities' "write beside the target, then rename" once they are on main.
class FileBeside {
 public:
  explicit FileBeside(const QxStr& target) : target_(target) {
    const std::string_view folder = FolderOf(target);
    char name[MAX_PATH];
    const QxStr where = folder.empty() ? QxStr(kCurrentFolder) : QxStr(folder);
    if (!GetTempFileNameA(where.c_str(), kTemporaryPrefix, 0, name)) return;
    path_ = name;
    file_ = UniqueHandle(CreateFileA(name, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  }
  FileBeside(const FileBeside&) = delete;
  ~FileBeside() {
    file_.Reset();
    if (!path_.IsEmpty()) DeleteFileA(path_.c_str());
  }

  bool IsOpen() const { return static_cast<bool>(file_); }

  bool Write(std::string_view bytes) {
    DWORD written = 0;
    return WriteFile(file_.Get(), bytes.data(), bytes.size(), &written, nullptr) &&
           written == bytes.size();
  }

  // Puts the file in the target's place.
  bool Commit() {
    if (!CloseHandle(file_.Detach())) return false;
    if (!MoveFileExA(path_.c_str(), target_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return false;
    }
    path_.Empty();
    return true;
  }

 private:
  QxStr target_;
  QxStr path_;
  UniqueHandle file_;
};

}  // namespace

bool QwXMLTree::SaveFile(XmlEscape escape, const std::optional<QxStr>& path) const {
  if (!document_) return false;
  const QxStr target = path.value_or(name_);
  const std::string_view folder = FolderOf(target);
  if (!folder.empty()) CreateFolderPath(folder);

  bool saved = false;
  if (!target.IsEmpty()) {
    FileBeside file(target);
    if (file.IsOpen()) {
      XmlOutput output([&](std::string_view bytes) { return file.Write(bytes); });
      QwXMLWriteDocument(*document_, output, escape);
      saved = output.Flush() && file.Commit();
    }
  }
  if (!saved) QxRaiseError(kErrWriteFile, target);
  return saved;
}
