#include "collect/machine/client.h"

#include <initializer_list>
#include <vector>

#include "collect/machine/command_quote.h"
#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/paths/path.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/textfiles/error_file.h"
#include "cross/util/textfiles/kv_file.h"
#include "resources/string_ids.h"

namespace {

constexpr char kDataDirectory[] = "DirData";
constexpr char kActionsDirectory[] = "DirActions";
constexpr char kCatalogDirectory[] = "DirQor";
constexpr char kFixHelperDirectory[] = "DirBin";
constexpr char kActionsFile[] = "actions.dat";
constexpr char kFileHeaderSection[] = "QX File Header";
constexpr char kClientTempPrefix[] = "qor";
constexpr char kResultFilePrefix[] = "_sh";
constexpr char kOutFilePrefix[] = "out";
constexpr long kNoCacheFlag = 2;
constexpr int kMaxUniqueNumber = 255;

// Each value in quotes, in order; none when one can't be quoted safely.
std::optional<std::vector<QxStr>> QuoteAll(std::initializer_list<std::string_view> values,
                                           CommandReader reader = CommandReader::kProgram) {
  std::vector<QxStr> quoted;
  for (const std::string_view value : values) {
    std::optional<QxStr> one = QxQuote(value, reader);
    if (!one) return std::nullopt;
    quoted.push_back(std::move(*one));
  }
  return quoted;
}

const char* InstallSwitch(bool install) { return install ? "/i" : "/u"; }

bool ExistsFile(const QxStr& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The fix helper by its full path, quoted: for a bare name Windows looks in the host's folder and
// current directory first. None, with the reason on the thread's list, without that directory.
std::optional<QxStr> FixHelperProgram() {
  QxStr directory;
  if (!QwGetDir(kFixHelperDirectory, directory)) {
    QxRaiseSystemError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return QxQuote(directory + kFixHelper, CommandReader::kProgram);
}

// Empty names name no file.
const QxStr* Named(const QxStr& path) { return path.IsEmpty() ? nullptr : &path; }

}  // namespace

QxStr QxFormatFixOptions(long flags) {
  QxStr options;
  if (flags != 0) options = QxStr::Format("/cm %ld ", flags);
  if (flags & kNoCacheFlag) options += "/nc ";
  return options;
}

std::optional<QxStr> QxMakeUniqueFileName(std::string_view directory, std::string_view base_name,
                                          std::string_view extension, std::size_t size) {
  const QxStr head = QxStr(directory) + QxStr(base_name);
  QxStr name = head + QxStr(extension);
  for (int number = 1; ExistsFile(name); ++number) {
    if (number > kMaxUniqueNumber) return std::nullopt;
    name = head + QxStr::Format("(%d)", number) + QxStr(extension);
  }
  // A name cut to fit would lose its extension, and could be a file that exists.
  if (name.GetLength() + 1 > size) return std::nullopt;
  return name;
}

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
  if (!GetTempFileNameA(directory.c_str(), kClientTempPrefix, 0, name)) return std::nullopt;
  AddCreatedFile(name);
  return QxStr(name);
}

bool QxClient::RunFixLine(const QxStr& command_line, const QxStr* path_argument, DWORD options,
                          const QxStr* stdout_file, const QxStr* stderr_file) {
  // A line cut short would ask the helper for something else.
  if (command_line.GetLength() >= kMaxCommandLineCharacters) {
    QxRaiseSystemError(ERROR_BAD_ARGUMENTS);
    return false;
  }
  return Execute(command_line, path_argument, options, stdout_file, stderr_file);
}

bool QxClient::RunFixHelper(const QxStr& arguments, const QxStr* path_argument, DWORD options,
                            const QxStr* stdout_file, const QxStr* stderr_file) {
  const std::optional<QxStr> program = FixHelperProgram();
  return program &&
         RunFixLine(*program + ' ' + arguments, path_argument, options, stdout_file, stderr_file);
}

bool QxClient::RunFixReadingResult(const ErrorMark& mark, const QxStr& arguments,
                                   const QxStr* path_argument, DWORD options,
                                   const QxStr* stdout_file) {
  const QwTempFile result(kResultFilePrefix);
  if (!RunFixHelper(arguments, path_argument, options, stdout_file, Named(result.GetPath()))) {
    return false;
  }
  QwLoadErrorFile(result.GetPath());
  return !mark.HasNewErrors();
}

std::optional<QxStr> QxClient::MakeSourceHovFileName(const QxStr& source) {
  const QxStr directory = GetTempPath();
  if (directory.IsEmpty()) return std::nullopt;
  std::optional<QxStr> name = QxMakeUniqueFileName(QwPathAddBackslash(directory),
                                                   QwSplitLocation(source).file, kHovExtension);
  if (name) AddCreatedFile(*name);
  return name;
}

bool QxClient::RunFixHov(const QxStr& id, long number, QxStr& out_name, long flags) {
  const ErrorMark mark;
  out_name = MakeHovFileName(id, number).value_or("");
  const auto quoted = QuoteAll({id, GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line =
      QxStr::Format("/hov %s /id %s /v %ld /user %s", QxFormatFixOptions(flags).c_str(),
                    (*quoted)[0].c_str(), number, (*quoted)[1].c_str());
  return RunFixReadingResult(mark, line, nullptr, 0, Named(out_name));
}

bool QxClient::RunFixPhov(const QxStr& source, QxStr& out_name, long flags) {
  const ErrorMark mark;
  const std::optional<QxStr> name = MakeSourceHovFileName(source);
  if (!name) return false;
  out_name = *name;
  const auto quoted = QuoteAll({GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line =
      QxStr::Format("/user %s %s /phov", (*quoted)[0].c_str(), QxFormatFixOptions(flags).c_str());
  return RunFixReadingResult(mark, line, &source, kExecuteFixPath, &out_name);
}

bool QxClient::RunFixInstall(const QxStr& path) { return RunFixSetup(path, true); }

bool QxClient::RunFixUninstall(const QxStr& path) { return RunFixSetup(path, false); }

bool QxClient::RunFixSetup(const QxStr& path, bool install) {
  const auto quoted = QuoteAll({server_, GetCurrentUser(), admin_name_});
  if (!quoted) return false;
  const QwTempFile result(kResultFilePrefix);
  return RunFixHelper(
      QxStr::Format("/s %s /user %s /admin %s %s", (*quoted)[0].c_str(), (*quoted)[1].c_str(),
                    (*quoted)[2].c_str(), InstallSwitch(install)),
      &path, kExecuteFixPath, nullptr, Named(result.GetPath()));
}

bool QxClient::RunFixAhov(const QxStr& source, QxStr& out_name, long flags, bool install) {
  const ErrorMark mark;
  const std::optional<QxStr> name = MakeSourceHovFileName(source);
  if (!name) return false;
  out_name = *name;
  const auto quoted = QuoteAll({server_, GetCurrentUser(), admin_name_});
  if (!quoted) return false;
  const QxStr line = QxStr::Format("/s %s /user %s /admin %s /ahov %s %s", (*quoted)[0].c_str(),
                                   (*quoted)[1].c_str(), (*quoted)[2].c_str(),
                                   QxFormatFixOptions(flags).c_str(), InstallSwitch(install));
  return RunFixReadingResult(mark, line, &source, kExecuteFixPath, &out_name);
}

std::optional<QxStr> QxClient::MakeHovFileName(const QxStr& id, long number) {
  // The id names a file in the temporary directory, and nothing beside or above it.
  if (id.Find('\\') != kNotFound || id.Find('/') != kNotFound || id.Find(':') != kNotFound ||
      id == kDot || id == kDotDot) {
    return std::nullopt;
  }
  const QxStr directory = GetTempPath();
  if (directory.IsEmpty()) return std::nullopt;
  std::optional<QxStr> name =
      QxMakeUniqueFileName(directory, QxStr::Format("%s%ld", id.c_str(), number), kHovExtension);
  if (name) AddCreatedFile(*name);
  return name;
}

bool QxClient::RunFixPublish(const QxStr& id, const QxStr& path) {
  const ErrorMark mark;
  const auto quoted = QuoteAll({id, GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line =
      QxStr::Format("/id %s /user %s /pub", (*quoted)[0].c_str(), (*quoted)[1].c_str());
  return RunFixReadingResult(mark, line, &path, kExecuteFixPath, nullptr);
}

bool QxClient::RunFixDqor(const QxStr& id, DWORD version) {
  const ErrorMark mark;
  const auto quoted = QuoteAll({id, GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line = QxStr::Format("/dqor /id %s /v %lu /user %s", (*quoted)[0].c_str(), version,
                                   (*quoted)[1].c_str());
  return RunFixReadingResult(mark, line, nullptr, 0, nullptr);
}

bool QxClient::RunFixLabel(const QxStr& id, DWORD version, const QxStr& label) {
  const ErrorMark mark;
  const auto quoted = QuoteAll({label, id, GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line = QxStr::Format("/label %s /id %s /v %lu /user %s", (*quoted)[0].c_str(),
                                   (*quoted)[1].c_str(), version, (*quoted)[2].c_str());
  return RunFixReadingResult(mark, line, nullptr, 0, nullptr);
}

bool QxClient::RunFixGqor(const QxStr& id, DWORD version, QxStr& out_name) {
  const ErrorMark mark;
  out_name = QwGetTempFileName(kOutFilePrefix).value_or("");
  if (!out_name.IsEmpty()) AddCreatedFile(out_name);
  const auto quoted = QuoteAll({id, GetCurrentUser()});
  if (!quoted) return false;
  const QxStr line = QxStr::Format("/gqor /id %s /v %lu /user %s", (*quoted)[0].c_str(), version,
                                   (*quoted)[1].c_str());
  return RunFixReadingResult(mark, line, nullptr, 0, Named(out_name));
}

bool QxClient::CopyFile(const QxStr& source, const QxStr& target) {
  const auto quoted = QuoteAll({source, target}, CommandReader::kShell);
  return quoted &&
         RunFixLine(QxStr::Format("copy %s %s", (*quoted)[0].c_str(), (*quoted)[1].c_str()),
                    nullptr, kExecuteShell, nullptr, nullptr);
}

bool QxClient::LoadCatalog(QxSoftwareCatalog* catalog) {
  if (!catalog) return false;
  QxStr directory;
  if (!QwGetDir(kCatalogDirectory, directory)) return false;
  return catalog->Load(directory);
}

QxSoftwareCatalog* QxClient::GetCatalog() {
  if (!catalog_) {
    auto catalog = std::make_unique<QxSoftwareCatalog>();
    if (LoadCatalog(catalog.get())) catalog_ = std::move(catalog);
  }
  return catalog_.get();
}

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
