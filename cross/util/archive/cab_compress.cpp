// Packing files into one cabinet through the cabinet writer of Windows.
#include <fcntl.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "cross/util/archive/archive.h"
#include "cross/util/archive/archive_output.h"
#include "cross/util/archive/cab_file_io.h"
#include "cross/util/archive/cabinet_library.h"
#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path_lookup.h"

namespace {

// Twice the input, so that one cabinet and one folder always hold all of it; these floors keep
// small inputs in one folder too.
constexpr std::uint64_t kMinCabinetSize = 300000;
constexpr std::uint64_t kMinFolderThreshold = 900000;
constexpr USHORT kCabinetSetId = 1;
constexpr int kFirstCabinet = 1;

constexpr char kScratchPrefix[] = "_tz";

// The writer's context, which the next-cabinet callback sets to stop it.
constexpr int kAbort = -1;

// The flag starts at 0, and once set to kAbort it is not reset: a writer that has asked for a
// second cabinet is finished.
struct WriterContext {
  int abort = 0;
  // How the files to pack are shared while they are read.
  ReadSharing sharing;
};

constexpr WORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                 FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Saturates rather than wraps around for inputs of 2 GB and more.
ULONG Grown(std::uint64_t input_size, std::uint64_t floor) {
  // An input of 100,000 bytes doubles to 200,000 and is raised to the floors, 300,000 for the
  // cabinet and 900,000 for the folder; one of 1,000,000 gives 2,000,000 for both.
  return static_cast<ULONG>(
      std::min<std::uint64_t>(std::max(2 * input_size, floor), std::numeric_limits<ULONG>::max()));
}

// Reads the size from the directory entry without opening the file, so the sharing mode of a
// program writing it doesn't matter here.
std::optional<std::uint64_t> FindFileSize(const QxStr& path) {
  WIN32_FIND_DATAA data;
  const UniqueFind find(FindFirstFileA(path.c_str(), &data));
  if (!find) return std::nullopt;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

template <std::size_t size>
bool CopyField(char (&field)[size], std::string_view text) {
  // Equal length is refused too, since the terminator needs a place: a field of 256 takes at most
  // 255 characters.
  if (text.size() >= size) return false;
  std::copy(text.begin(), text.end(), field);
  field[text.size()] = '\0';
  return true;
}

std::optional<CCAB> MakeParams(std::uint64_t input_size, const QxStr& cabinet) {
  CCAB params{};
  params.cb = Grown(input_size, kMinCabinetSize);
  params.cbFolderThresh = Grown(input_size, kMinFolderThreshold);
  params.iCab = kFirstCabinet;
  params.setID = kCabinetSetId;
  // The writer joins folder and name itself, so the folder keeps its trailing separator:
  // "C:\out\a.cab" splits into "C:\out\" and "a.cab". Text too long for its field fails the whole
  // block rather than being cut to another path.
  const std::size_t name_start = QxFileNameStart(cabinet);
  const std::string_view path = cabinet.View();
  if (!CopyField(params.szCab, path.substr(name_start)) ||
      !CopyField(params.szCabPath, path.substr(0, name_start))) {
    return std::nullopt;
  }
  return params;
}

FNFCIALLOC(QxCabAlloc) { return cab_io::Alloc(cb); }
FNFCIFREE(QxCabFree) { cab_io::Free(memory); }
// The result 0 lets the writer carry on after each file placed.
FNFCIFILEPLACED(QxCabCompFilePlaced) { return 0; }

// Serves the writer's own scratch and cabinet files. The files to pack are opened by
// QxCabCompGetOpenInfo instead, which applies the sharing from the context.
FNFCIOPEN(QxCabCompOpenFile) { return cab_io::Open(pszFile, oflag, pmode, *err); }
FNFCIREAD(QxCabCompReadFile) { return cab_io::Read(hf, memory, cb, *err); }
FNFCIWRITE(QxCabCompWriteFile) { return cab_io::Write(hf, memory, cb, *err); }
FNFCICLOSE(QxCabCompCloseFile) { return cab_io::Close(hf, *err); }
FNFCISEEK(QxCabCompSeekFile) { return cab_io::Seek(hf, dist, seektype, *err); }
FNFCIDELETE(QxCabCompDeleteFile) { return cab_io::Delete(pszFile, *err); }

// The writer opens its scratch files itself, so the name is freed again at once.
FNFCIGETTEMPFILE(QxCabCompGetTempFile) {
  const QxStr root = QwGetTempRoot();
  if (!QwDirectoryExists(root)) return FALSE;
  char name[MAX_PATH];
  // With 0 as the number, the call picks a free name and creates an empty file under it.
  if (!GetTempFileNameA(root.c_str(), kScratchPrefix, 0, name)) return FALSE;
  DeleteFileA(name);
  const std::string_view temporary(name);
  // The size leaves out the terminator, which the copy below includes, so a name exactly as long
  // as the buffer doesn't fit.
  if (temporary.size() >= static_cast<std::size_t>(cbTempName)) return FALSE;
  std::copy_n(name, temporary.size() + 1, pszTempName);
  return TRUE;
}

// Called when the writer wants to start another cabinet. Besides the refusal, the flag makes
// QxCabCompStatus stop the writer at its next progress call.
FNFCIGETNEXTCABINET(QxCabCompGetNextCabinet) {
  static_cast<WriterContext*>(pv)->abort = kAbort;
  return FALSE;
}

FNFCISTATUS(QxCabCompStatus) {
  return static_cast<WriterContext*>(pv)->abort == kAbort ? kAbort : 0;
}

// Called by the writer for each file added: gives its date, time and attributes, and returns the
// open descriptor that the file is then read through.
FNFCIGETOPENINFO(QxCabCompGetOpenInfo) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(pszName, GetFileExInfoStandard, &data)) {
    *err = ENOENT;
    return -1;
  }
  // Cabinets hold DOS times, which are local by convention. A time that DOS can't express, such as
  // one before 1980, is stored as zeros and the file is still packed.
  FILETIME local;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToDosDateTime(&local, pdate, ptime)) {
    *pdate = *ptime = 0;
  }
  *pattribs = static_cast<USHORT>(data.dwFileAttributes & kKeptAttributes);
  return cab_io::Open(pszName, _O_RDONLY | _O_BINARY, 0, *err,
                      static_cast<WriterContext*>(pv)->sharing);
}

// One cabinet being written, with the context that its callbacks share.
class CabinetWriter {
 public:
  // Without the library, or when creation fails, the writer stays null; callers must test the
  // object before Add or Flush.
  CabinetWriter(CCAB& params, ReadSharing sharing)
      : calls_(QxCabinetCalls()), context_{0, sharing} {
    if (!calls_) return;
    writer_ = calls_->fci_create(&error_, QxCabCompFilePlaced, QxCabAlloc, QxCabFree,
                                 QxCabCompOpenFile, QxCabCompReadFile, QxCabCompWriteFile,
                                 QxCabCompCloseFile, QxCabCompSeekFile, QxCabCompDeleteFile,
                                 QxCabCompGetTempFile, &params, &context_);
  }
  // The library keeps pointers to the error block and the context inside this object, so a copy
  // would share a writer tied to the first one's members.
  CabinetWriter(const CabinetWriter&) = delete;
  CabinetWriter& operator=(const CabinetWriter&) = delete;
  ~CabinetWriter() {
    if (writer_) calls_->fci_destroy(writer_);
  }

  explicit operator bool() const { return writer_ != nullptr; }

  bool Add(const QxStr& path) {
    // The library takes non-const strings, hence the local copies. Only the part after the folder
    // is stored, so files of the same name from two folders go in under one name.
    QxStr source = path;
    QxStr name = path.Slice(QxFileNameStart(path), path.GetLength());
    return calls_->fci_add_file(writer_, source.GetBuffer(0), name.GetBuffer(0), FALSE,
                                QxCabCompGetNextCabinet, QxCabCompStatus, QxCabCompGetOpenInfo,
                                tcompTYPE_MSZIP);
  }

  // Completes the cabinet; FALSE means that no further cabinet is to follow this one.
  bool Flush() {
    return calls_->fci_flush_cabinet(writer_, FALSE, QxCabCompGetNextCabinet, QxCabCompStatus);
  }

 private:
  const CabinetCalls* calls_;
  ERF error_{};
  WriterContext context_;
  HFCI writer_ = nullptr;
};

// On failure `culprit` is the file that the report names.
bool PackCabinet(std::span<const QxStr> files, const QxStr& cabinet, bool through_temporary,
                 ReadSharing sharing, QxStr& culprit) {
  // Checked for all files before any output is made, so a missing one is named in the report and
  // the target stays untouched.
  for (const QxStr& file : files) {
    if (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
      culprit = file;
      return false;
    }
  }
  ArchiveOutput output(cabinet, through_temporary);
  if (!output) return false;
  // Built from the path actually written to, which is the private file's when there is one, so
  // that is the name that must fit the parameter block.
  std::optional<CCAB> params = QxCabInitParamsForFiles(files, output.GetPath());
  if (!params) return false;
  {
    // The scope ends the writer before Finish, so that it has let go of its files when the result
    // is moved into place.
    CabinetWriter writer(*params, sharing);
    if (!writer) return false;
    for (const QxStr& file : files) {
      if (!writer.Add(file)) {
        culprit = file;
        return false;
      }
    }
    // Until the flush the data gathers in scratch files, so a failed Add leaves an existing target
    // as it was.
    output.BeginWriting();
    if (!writer.Flush()) return false;
  }
  return output.Finish();
}

}  // namespace

std::optional<CCAB> QxCabInitParams(const QxStr& source, const QxStr& cabinet) {
  return QxCabInitParamsForFiles({&source, 1}, cabinet);
}

std::optional<CCAB> QxCabInitParamsForFiles(std::span<const QxStr> files, const QxStr& cabinet) {
  std::uint64_t input_size = 0;
  for (const QxStr& file : files) {
    const std::optional<std::uint64_t> size = FindFileSize(file);
    if (!size) return std::nullopt;
    input_size += *size;
  }
  return MakeParams(input_size, cabinet);
}

int QxCabCompressFile(const QxStr& source, const QxStr& cabinet, bool through_temporary) {
  QxStr culprit;
  // A report is read whole, as one version.
  if (PackCabinet({&source, 1}, cabinet, through_temporary, ReadSharing::kReadersOnly, culprit)) {
    return 1;
  }
  QxRaiseError(kErrCompress, source);
  return 0;
}

int QxCabCompressFiles(std::span<const QxStr> files, const QxStr& cabinet) {
  // A failure not tied to one input, such as an output that can't be made, is reported under the
  // last file's name, or an empty one when there are no files.
  QxStr culprit = files.empty() ? QxStr() : files.back();
  // The machine's files are other programs', which may be writing them all along.
  if (PackCabinet(files, cabinet, /*through_temporary=*/true, ReadSharing::kWithWriters, culprit)) {
    return 1;
  }
  QxRaiseError(kErrCompress, culprit);
  return 0;
}
