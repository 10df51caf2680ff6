#include "cross/util/files/tree_removal.h"

#include <aclapi.h>

#include <string_view>
#include <vector>

#include "cross/util/base/bytes.h"
#include "cross/util/base/dynamic_library.h"
#include "cross/util/base/handle.h"
#include "cross/util/files/file_calls.h"
#include "cross/util/paths/path.h"
#include "cross/util/paths/path_lookup.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr std::string_view kLiteralPrefix = "\\\\?\\";
constexpr std::string_view kDevicePrefix = "\\\\.\\";
constexpr std::string_view kUncDevice = "UNC\\";
constexpr char kLiteralUncPrefix[] = "\\\\?\\UNC\\";

// An entry is opened as itself, never as what a link of it points at, with the rights to list
// it, read its owner, clear its attributes and delete it. Others may go on reading and writing it,
// but while the walk holds it nobody renames it or puts something else in its place.
constexpr DWORD kEntryAccess = DELETE | READ_CONTROL | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES |
                               FILE_WRITE_ATTRIBUTES | SYNCHRONIZE;
constexpr DWORD kEntrySharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kEntryFlags = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
constexpr DWORD kTokenInformationSize = 256;
// Room for many entries per call, and for one of the longest name.
constexpr DWORD kListingSize = 64 * 1024;

// Windows Vista and later list, change and delete an open file through its handle; without them
// the walk can't vouch for what it deletes, and deletes nothing.
struct HandleCalls {
  decltype(GetFileInformationByHandleEx)* get_information = nullptr;
  decltype(SetFileInformationByHandle)* set_information = nullptr;

  explicit operator bool() const { return get_information && set_information; }
};

const HandleCalls& GetHandleCalls() {
  static const HandleCalls calls = [] {
    HandleCalls bound;
    const DynamicLibrary kernel = DynamicLibrary::LoadSystem("kernel32.dll");
    kernel.Bind(bound.get_information, "GetFileInformationByHandleEx");
    kernel.Bind(bound.set_information, "SetFileInformationByHandle");
    return bound;
  }();
  return calls;
}

bool IsDotEntry(std::wstring_view name) { return name == L"." || name == L".."; }

// "X:\" and at least one name after it.
bool IsBelowDriveRoot(std::string_view path) {
  return path.size() > 3 && CharLength(path, 0) == 1 && path[1] == ':' && path[2] == '\\';
}

// "server\share\" and at least one name after it.
bool IsBelowShare(std::string_view path) {
  const std::size_t server_end = path.find('\\');
  if (server_end == 0 || server_end == std::string_view::npos) return false;
  const std::size_t share_end = path.find('\\', server_end + 1);
  return share_end != std::string_view::npos && share_end > server_end + 1 &&
         share_end + 1 < path.size();
}

// A full path without its trailing backslash, in the literal form.
std::optional<QxStr> LiteralForm(std::string_view path) {
  bool device = false;
  if (path.starts_with(kLiteralPrefix) || path.starts_with(kDevicePrefix)) {
    path.remove_prefix(kLiteralPrefix.size());
    device = true;
  }
  if (device && QwStrStartsWith(path, kUncDevice, Case::kIgnore)) {
    path.remove_prefix(kUncDevice.size());
  } else if (!device && QwIsUncPath(path)) {
    path.remove_prefix(std::string_view(kUncPrefix).size());
  } else {
    // Anything else in a device's namespace (GLOBALROOT, a volume, a device) is no folder to walk.
    if (!IsBelowDriveRoot(path)) return std::nullopt;
    return QxStr(kLiteralPrefix) + QxStr(path);
  }
  if (!IsBelowShare(path)) return std::nullopt;
  return QxStr(kLiteralUncPrefix) + QxStr(path);
}

// The account of the thread, and the owner that its token gives what it makes.
std::vector<Bytes> CallerSids() {
  HANDLE raw = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &raw) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &raw)) {
    return {};
  }
  const UniqueHandle token(raw);
  std::vector<Bytes> sids;
  for (const TOKEN_INFORMATION_CLASS kind : {TokenUser, TokenOwner}) {
    Bytes information(kTokenInformationSize);
    DWORD size = 0;
    if (!GetTokenInformation(token.Get(), kind, information.data(), kTokenInformationSize, &size)) {
      continue;
    }
    const PSID sid = kind == TokenUser ? reinterpret_cast<TOKEN_USER*>(information.data())->User.Sid
                                       : reinterpret_cast<TOKEN_OWNER*>(information.data())->Owner;
    const auto* first = static_cast<const std::uint8_t*>(sid);
    sids.emplace_back(first, first + GetLengthSid(sid));
  }
  return sids;
}

// One entry of the tree, held open.
struct Entry {
  std::wstring path;
  UniqueHandle handle;
  DWORD attributes = 0;

  bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
  bool IsDirectory() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

class Remover {
 public:
  explicit Remover(TreeOwner owner) : calls_(GetHandleCalls()) {
    if (owner == TreeOwner::kCaller) {
      // Nothing is the caller's when its account can't be known.
      owners_ = CallerSids();
      check_owner_ = true;
    }
  }

  // Fails, with the system's last error set, for an entry that can't be opened or isn't the
  // caller's to delete.
  std::optional<Entry> Open(std::wstring path) const {
    if (!calls_) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return std::nullopt;
    }
    Entry entry{std::move(path), UniqueHandle(), 0};
    entry.handle.Reset(CreateFileW(entry.path.c_str(), kEntryAccess, kEntrySharing, nullptr,
                                   OPEN_EXISTING, kEntryFlags, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!entry.handle || !QwFileCalls().get_file_information(entry.handle.Get(), &information)) {
      return std::nullopt;
    }
    entry.attributes = information.dwFileAttributes;
    if (check_owner_ && !IsOwn(entry.handle.Get())) {
      SetLastError(ERROR_ACCESS_DENIED);
      return std::nullopt;
    }
    return entry;
  }

  bool MakeWritable(const Entry& entry) const {
    if (!(entry.attributes & FILE_ATTRIBUTE_READONLY)) return true;
    // Times of zero are left as they are.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return calls_.set_information(entry.handle.Get(), FileBasicInfo, &basic, sizeof basic);
  }

  // The entry goes when its handle is closed, which this does.
  bool Delete(Entry& entry) const {
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool marked = calls_.set_information(entry.handle.Get(), FileDispositionInfo,
                                               &disposition, sizeof disposition);
    entry.handle.Reset();
    return marked;
  }

  // The names in a directory, a batch at a time, through the handle that holds it; false at the
  // end, or with the error that stopped the listing.
  bool List(const Entry& directory, bool first, std::vector<std::wstring>& names,
            DWORD& error) const {
    names.clear();
    error = ERROR_SUCCESS;
    // The records hold 64-bit fields.
    std::vector<LONGLONG> buffer(kListingSize / sizeof(LONGLONG));
    const FILE_INFO_BY_HANDLE_CLASS kind =
        first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    if (!calls_.get_information(directory.handle.Get(), kind, buffer.data(), kListingSize)) {
      if (GetLastError() != ERROR_NO_MORE_FILES) error = GetLastError();
      return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(buffer.data());
    for (DWORD offset = 0;;) {
      const auto* record = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes + offset);
      names.emplace_back(record->FileName, record->FileNameLength / sizeof(WCHAR));
      if (record->NextEntryOffset == 0) break;
      offset += record->NextEntryOffset;
    }
    return true;
  }

 private:
  bool IsOwn(HANDLE handle) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                        nullptr, nullptr, &raw) != ERROR_SUCCESS) {
      return false;
    }
    const UniqueLocal<void> descriptor(raw);
    if (!owner) return false;
    for (const Bytes& sid : owners_) {
      if (EqualSid(owner, const_cast<std::uint8_t*>(sid.data()))) return true;
    }
    return false;
  }

  const HandleCalls& calls_;
  bool check_owner_ = false;
  std::vector<Bytes> owners_;
};

TreeRemovalResult Failed(DWORD error) { return {false, error}; }

// A directory whose entries are being deleted, held so that it stays where it was listed.
struct OpenDirectory {
  Entry entry;
  bool top = false;
  bool listed = false;
  std::vector<std::wstring> names;
  std::size_t next = 0;
};

// Walks with a stack of its own, however deep the tree.
TreeRemovalResult RemoveTree(const QxStr& root, const TreeRemoval& removal) {
  const Remover remover(removal.owner);
  std::optional<Entry> top = remover.Open(QwConvertedText::WideFromAnsi(root));
  if (!top) {
    const DWORD error = GetLastError();
    return Failed(error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : error);
  }
  if (top->IsLink()) return remover.Delete(*top) ? TreeRemovalResult{true} : Failed(GetLastError());
  if (!top->IsDirectory()) return Failed(ERROR_DIRECTORY);

  std::vector<OpenDirectory> stack;
  stack.push_back({std::move(*top), true, false, {}, 0});
  while (!stack.empty()) {
    OpenDirectory& current = stack.back();
    if (current.next == current.names.size()) {
      DWORD error;
      const bool more = remover.List(current.entry, !current.listed, current.names, error);
      current.listed = true;
      current.next = 0;
      if (error != ERROR_SUCCESS) return Failed(error);
      if (!more) {
        if (!remover.Delete(current.entry)) return Failed(GetLastError());
        stack.pop_back();
      }
      continue;
    }
    const std::wstring& name = current.names[current.next++];
    if (IsDotEntry(name)) continue;
    const bool top_level = current.top;
    std::optional<Entry> entry = remover.Open(current.entry.path + L"\\" + name);
    if (!entry) return Failed(GetLastError());
    if (entry->IsDirectory() && !entry->IsLink()) {
      stack.push_back({std::move(*entry), false, false, {}, 0});
      continue;
    }
    if (!entry->IsDirectory()) {
      if (!removal.delete_files) return Failed(ERROR_SUCCESS);
      if (removal.clear_attributes && top_level && !remover.MakeWritable(*entry)) {
        return Failed(GetLastError());
      }
    }
    if (!remover.Delete(*entry)) return Failed(GetLastError());
  }
  return {true};
}

}  // namespace

std::optional<QxStr> QwTreeRoot(const QxStr& directory) {
  // An empty path names the current drive's root, and "X:" alone the root or the drive's current
  // directory, as the process happens to stand.
  const QxStr given = QwPathRemoveBackslash(directory);
  if (given.IsEmpty() || QwEndsWithNoCase(given, kColon)) return std::nullopt;
  const std::optional<QxStr> full = QwGetFullPath(directory);
  if (!full) return std::nullopt;
  return LiteralForm(QwPathRemoveBackslash(*full));
}

TreeRemovalResult QwRemoveTree(const QxStr& directory, const TreeRemoval& removal) {
  const DWORD last_error = GetLastError();
  const std::optional<QxStr> root = QwTreeRoot(directory);
  const TreeRemovalResult result =
      root ? RemoveTree(*root, removal) : Failed(ERROR_INVALID_PARAMETER);
  SetLastError(last_error);
  return result;
}

bool QwDeleteOwnFile(const QxStr& path) {
  const DWORD last_error = GetLastError();
  const Remover remover(TreeOwner::kCaller);
  std::optional<Entry> entry = remover.Open(QwConvertedText::WideFromAnsi(path));
  const bool deleted =
      entry && (!entry->IsDirectory() || entry->IsLink()) && remover.Delete(*entry);
  SetLastError(last_error);
  return deleted;
}
