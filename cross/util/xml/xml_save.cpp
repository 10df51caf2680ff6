#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_utils.h"
#include "cross/util/files/replacement_file.h"
#include "cross/util/xml/xml_tree.h"
#include "cross/util/xml/xml_writer.h"

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
  DWORD written = 0;
  return WriteFile(file, bytes.data(), bytes.size(), &written, nullptr) && written == bytes.size();
}

// The document in the file beside the target, closed again so that it can be renamed.
bool WriteDocument(const QwXMLDocument& document, XmlEscape escape, const QxStr& path) {
  UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  XmlOutput output([&](std::string_view bytes) { return WriteAll(file.Get(), bytes); });
  QwXMLWriteDocument(document, output, escape);
  return output.Flush() && CloseHandle(file.Detach());
}

}  // namespace

bool QwXMLTree::SaveFile(XmlEscape escape, const std::optional<QxStr>& path) const {
  if (!document_) return false;
  const QxStr target = path.value_or(name_);
  // A folder that can't be made shows as the file beside the target that can't be.
  QwCreateDirectoryPath(target);

  bool saved = false;
  if (!target.IsEmpty()) {
    ReplacementFile file(target);
    saved = file && WriteDocument(*document_, escape, file.GetPath()) && file.Commit();
  }
  if (!saved) QxRaiseError(kErrWriteFile, target);
  return saved;
}
