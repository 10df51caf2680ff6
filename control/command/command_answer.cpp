#include "control/command/command_answer.h"

#include "cross/util/archive/archive.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/textfiles/text_file.h"

namespace {

constexpr std::size_t kBlockSize = 4096;

// The same drive, directory and base name, with another extension.
QxStr WithExtension(const QxStr& path, std::string_view extension) {
  return QxStr(QwPathWithoutExtension(path)) + QxStr(extension);
}

}  // namespace

void QxWriteFileToStream(IStream& stream, const QxStr& path) {
  const UniqueFile file = QwOpenTextFile(path, "rb");
  if (!file) return;
  char block[kBlockSize];
  for (;;) {
    const std::size_t read = std::fread(block, 1, sizeof block, file.Get());
    if (read > 0 && FAILED(stream.Write(block, static_cast<ULONG>(read), nullptr))) return;
    if (read < sizeof block) return;
  }
}

void QxWriteTextToStream(IStream& stream, std::string_view text) {
  if (!text.empty()) stream.Write(text.data(), static_cast<ULONG>(text.size()), nullptr);
}

ComPtr<IStream> QxMakeAnswerStream() {
  ComPtr<IStream> answer;
  CreateStreamOnHGlobal(nullptr, TRUE, answer.Put());
  return answer;
}

HRESULT QxSendAnswer(IStream& answer, IStream& output) {
  const LARGE_INTEGER start{};
  if (const HRESULT moved = answer.Seek(start, STREAM_SEEK_SET, nullptr); FAILED(moved)) {
    return moved;
  }
  char block[kBlockSize];
  for (;;) {
    ULONG read = 0;
    if (const HRESULT got = answer.Read(block, sizeof block, &read); FAILED(got)) return got;
    if (read == 0) return S_OK;
    if (const HRESULT sent = output.Write(block, read, nullptr); FAILED(sent)) return sent;
  }
}

bool QxEnsureIssueCab(const QxStr& cabinet) {
  const QxStr issue = WithExtension(cabinet, ".xml");
  if (QxFileExists(issue)) return QxCabCompressFile(issue, cabinet, true) != 0;
  return QxFileExists(cabinet);
}
