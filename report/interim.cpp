/*
 * Holds a directory setting, encodes bytes as text, reads file versions and replaces files whole.
 * The functions work independently of one another, except that the directory's getter returns what
 * its setter stored last.
 */
#include "report/interim.h"

#include "cross/util/system/handle.h"
#include "cross/util/text/multibyte.h"

namespace report_interim {
namespace {

QxStr bin_directory;

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+_";

// Makes every missing directory on the way to the file.
void CreateParents(const QxStr& path) {
  // For "C:\data\out\r.xml" this skips the drive's backslash, then makes "C:\data" and
  // "C:\data\out". Results are ignored, since the call also fails for a directory that exists; a
  // real failure shows when the file is created.
  for (std::size_t at = FindChar(path, '\\'); at != kNotFound; at = FindChar(path, '\\', at + 1)) {
    if (at == 0 || path[at - 1] == ':' || path[at - 1] == '\\') continue;
    CreateDirectoryA(QxStr(path.View().substr(0, at)).c_str(), nullptr);
  }
}

}  // namespace

QxStr GetBinDirectory() { return bin_directory; }
void SetBinDirectory(const QxStr& directory) { bin_directory = directory; }

QxStr EncodeBase64(std::string_view bytes) {
  QxStr encoded;
  char* out = encoded.GetBufferSetLength((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t left = bytes.size() - i;
    const auto byte = [&](std::size_t at) {
      return at < left ? static_cast<unsigned char>(bytes[i + at]) : 0u;
    };
    // Bytes past the end count as zero: a lone last 0xFF gives the group 0xFF0000, hence the
    // indexes 63 and 48, then two '='.
    const unsigned group = byte(0) << 16 | byte(1) << 8 | byte(2);
    *out++ = kBase64Alphabet[group >> 18 & 63];
    *out++ = kBase64Alphabet[group >> 12 & 63];
    *out++ = left > 1 ? kBase64Alphabet[group >> 6 & 63] : '=';
    *out++ = left > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return encoded;
}

std::optional<VS_FIXEDFILEINFO> ReadFixedVersion(const QxStr& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data())) return std::nullopt;
  void* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", &fixed, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  // The pointer leads into `block`, so the structure is copied out before that is freed.
  return *static_cast<const VS_FIXEDFILEINFO*>(fixed);
}

bool ReplaceFileWith(const QxStr& path, const std::function<bool(HANDLE file)>& write) {
  CreateParents(path);
  const QxStr beside = QxStr::Format("%s.%08lx.tmp", path.c_str(), GetCurrentThreadId());
  bool written = false;
  {
    // The inner scope closes this handle before the rename, which would fail while the file is
    // open without sharing.
    const UniqueHandle file(CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    written = write(file.Get()) && FlushFileBuffers(file.Get());
  }
  if (written && MoveFileExA(beside.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return true;
  }
  // Saved because DeleteFileA can overwrite the error that the caller is to see.
  const DWORD last_error = GetLastError();
  DeleteFileA(beside.c_str());
  SetLastError(last_error);
  return false;
}

}  // namespace report_interim
