#include "collect/machine/client.h"

#include "cross/util/config/context.h"
#include "cross/util/keyvalue/kv_file.h"
#include "cross/util/text/multibyte.h"
#include "resources/string_ids.h"

namespace {

constexpr char kDataDirectory[] = "DirData";
constexpr char kActionsDirectory[] = "DirActions";
constexpr char kActionsFile[] = "actions.dat";
constexpr char kFileHeaderSection[] = "QX File Header";
constexpr char kTempFilePrefix[] = "qor";

}  // namespace

QxClient::QxClient(QxStr agent_name) : QxClientBase(std::move(agent_name)) {
  admin_name_ = ZkcGetUserName();
  if (admin_name_.IsEmpty()) admin_name_ = QxStr::LoadString(IDS_ANALYST);
}

bool QxClient::SetUser(const QxStr& user_name) {
  QxClientBase::SetUser(user_name);
  ReleaseCatalog();
  return true;
}

std::optional<QxStr> QxClient::GetDataPath(std::string_view file_name, std::size_t size) const {
  return GetPath(kDataDirectory, file_name, size);
}

std::optional<QxStr> QxClient::MakeTempFileName() {
  const QxStr directory = GetTempPath();
  if (directory.IsEmpty()) return std::nullopt;
  char name[MAX_PATH] = {};
  GetTempFileNameA(directory.c_str(), kTempFilePrefix, 0, name);
  AddCreatedFile(name);
  return QxStr(name);
}

// TODO: drop the cached software catalogue once the catalogue is built.
void QxClient::ReleaseCatalog() {}

bool QxClient::ReadDataFile(std::string_view file_name, QxKVListMap& sections) const {
  const char* const directory =
      EqualsNoCase(file_name, kActionsFile) ? kActionsDirectory : kDataDirectory;
  const std::optional<QxStr> path = GetPath(directory, file_name);
  if (!path) return false;
  std::optional<QxKVListMap> read = QxLoadKVListMap(*path);
  if (!read) return false;
  sections = std::move(*read);
  sections.erase(kFileHeaderSection);
  return true;
}

bool QxClient::VisitDataFile(std::string_view file_name, QxDataFileVisitor& visitor) const {
  QxKVListMap sections;
  return ReadDataFile(file_name, sections) && visitor.Visit(sections) != 0;
}

QxStr QxClient::GetTempPath(std::size_t size) const {
  QxStr path;
  const DWORD length = ::GetTempPathA(static_cast<DWORD>(size), path.GetBuffer(size));
  path.ReleaseBuffer(length < size ? length : 0);
  return path;
}
