// Expanding a cabinet through the cabinet reader of Windows.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "cross/util/archive/archive.h"
#include "cross/util/archive/archive_output.h"
#include "cross/util/archive/cab_file_io.h"
#include "cross/util/archive/cabinet_library.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/files/file_limits.h"

namespace {

constexpr int kNoFlags = 0;
constexpr int kOutputFlags = _O_BINARY | _O_CREAT | _O_TRUNC | _O_SEQUENTIAL | _O_WRONLY;
constexpr int kOutputPermissions = _S_IREAD | _S_IWRITE;
constexpr INT_PTR kAbort = -1;

// What the reader's notifications share.
struct Expansion {
  std::string output;
  // What the files copied so far hold, together, by their headers; the reader writes no more.
  std::uint64_t size = 0;
  bool too_large = false;
};

// Whatever a cabinet calls its files, they are written to the one output path, so no name from
// the cabinet ever reaches the file system.
FNFDINOTIFY(QxCabExtNotify) {
  switch (fdint) {
    case fdintCOPY_FILE: {
      auto& expansion = *static_cast<Expansion*>(pfdin->pv);
      // Refused before a byte is unpacked: a small cabinet may claim gigabytes.
      expansion.size += pfdin->cb;
      if (expansion.size > kMaxReportFileSize) {
        expansion.too_large = true;
        return kAbort;
      }
      int ignored;
      return cab_io::Open(expansion.output.c_str(), kOutputFlags, kOutputPermissions, ignored);
    }
    case fdintCLOSE_FILE_INFO: {
      int ignored;
      return cab_io::Close(pfdin->hf, ignored) == 0;
    }
    case fdintNEXT_CABINET: return kAbort;
    default: return 0;
  }
}

class UniqueReader {
 public:
  UniqueReader() : calls_(QxCabinetCalls()) {
    if (!calls_) return;
    reader_ = calls_->fdi_create(cab_io::Alloc, cab_io::Free, cab_io::ReaderOpen,
                                 cab_io::ReaderRead, cab_io::ReaderWrite, cab_io::ReaderClose,
                                 cab_io::ReaderSeek, cpu80386, &error_);
  }
  UniqueReader(const UniqueReader&) = delete;
  UniqueReader& operator=(const UniqueReader&) = delete;
  ~UniqueReader() {
    if (reader_) calls_->fdi_destroy(reader_);
  }

  HFDI Get() const { return reader_; }
  const CabinetCalls& Calls() const { return *calls_; }

 private:
  const CabinetCalls* calls_;
  ERF error_{};
  HFDI reader_ = nullptr;
};

// Whether the cabinet is one that can be expanded alone: it holds a folder and continues no
// other cabinet. The reader is asked only about such a cabinet, since Wine's faults on a header
// that holds no folder and names a cabinet before it.
bool IsWholeCabinet(const UniqueReader& reader, const QxStr& cabinet) {
  int ignored;
  const INT_PTR file = cab_io::Open(cabinet.c_str(), _O_BINARY | _O_RDONLY, 0, ignored);
  if (file == -1) return false;
  FDICABINETINFO info{};
  const bool whole = reader.Calls().fdi_is_cabinet(reader.Get(), file, &info) &&
                     info.cFolders > 0 && !info.hasprev;
  cab_io::Close(file, ignored);
  return whole;
}

}  // namespace

int QxCabExpandFile(const QxStr& cabinet, const QxStr& output, bool through_temporary) {
  ArchiveOutput target(output, through_temporary);
  {
    const UniqueReader reader;
    if (!reader.Get()) return 0;
    if (!target) {
      QxRaiseError(kErrDecompress, cabinet);
      return 0;
    }
    const std::size_t name_start = QxFileNameStart(cabinet);
    std::string name(cabinet.View().substr(name_start));
    std::string folder(cabinet.View().substr(0, name_start));
    Expansion expansion{std::string(target.GetPath().View())};
    if (!IsWholeCabinet(reader, cabinet)) return 0;
    target.BeginWriting();
    if (!reader.Calls().fdi_copy(reader.Get(), name.data(), folder.data(), kNoFlags, QxCabExtNotify,
                                 nullptr, &expansion)) {
      if (expansion.too_large) {
        QxRaiseError(kErrArchiveTooLarge, cabinet,
                     static_cast<unsigned long>(kMaxReportFileMegabytes));
      }
      return 0;
    }
  }
  if (target.Finish()) return 1;
  QxRaiseError(kErrDecompress, cabinet);
  return 0;
}
