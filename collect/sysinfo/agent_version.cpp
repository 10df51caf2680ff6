#include "collect/sysinfo/agent_version.h"

#include "cross/util/config/reg_key.h"
#include "cross/util/folders/product_dirs.h"
#include "cross/util/image/version_info.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kNoVersion[] = "0.0.0.0";
constexpr char kAgentClassKey[] = "ZkcAgent.Register\\CLSID";
constexpr char kCommandHost[] = "qxcmd.exe";
constexpr char kCommandTool[] = "vntlcmd.exe";
// The registered texts are read into buffers of this size.
constexpr std::size_t kMaxRegisteredText = MAX_PATH;

std::optional<QxStr> ReadDefaultValue(const QxStr& path) {
  const RegKey key = RegKey::Open(HKEY_CLASSES_ROOT, path, KEY_QUERY_VALUE);
  return key ? key.ReadString({}, kMaxRegisteredText) : std::nullopt;
}

QxStr VersionOf(const QxStr& path) {
  const std::optional<QxFixedVersion> version = QxVersionInfo(path, false).GetFixedVersion();
  return version ? FormatFileVersion(*version) : kNoVersion;
}

}  // namespace

QxStr AgentServerPath(std::string_view command_line) {
  // A path with blanks stands in quotation marks, and its arguments follow them.
  if (command_line.starts_with('"')) {
    command_line.remove_prefix(1);
    return command_line.substr(0, command_line.find('"'));
  }
  const std::size_t name = FindText(command_line, kCommandHost, Case::kMatch);
  if (name == kNotFound) return command_line;
  return command_line.substr(0, name + std::string_view(kCommandHost).size());
}

QxStr FormatFileVersion(const QxFixedVersion& version) {
  return QxStr::Format("%d.%d.%d.%d", HIWORD(version.most_significant),
                       LOWORD(version.most_significant), HIWORD(version.least_significant),
                       LOWORD(version.least_significant));
}

QxStr QxGetAgentVersion() {
  const std::optional<QxStr> class_id = ReadDefaultValue(kAgentClassKey);
  if (!class_id) return kNoVersion;
  const std::optional<QxStr> command_line =
      ReadDefaultValue(QxStr::Format("CLSID\\%s\\LocalServer32", class_id->c_str()));
  if (!command_line) return kNoVersion;
  return VersionOf(AgentServerPath(*command_line));
}

QxStr QxGetAgentCommandVersion() {
  // Without "DirBin" the bare name would be found in whatever folder the host is working in.
  QxStr bin;
  if (!QwGetDir("DirBin", bin)) return kNoVersion;
  return VersionOf(QxStr::Format("%s%s", bin.c_str(), kCommandTool));
}
