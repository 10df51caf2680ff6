#include "control/site_lock/plugin_lock.h"

#include "control/site_lock/url_check.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/diagnostics/out_of_memory.h"
#include "cross/util/text/resource_strings.h"
#include "resources/string_ids.h"

namespace {

constexpr char kSecurityKey[] = "Software\\Vantrell\\Security";
constexpr char kAuthorizedKey[] = "Software\\Vantrell\\Security\\AuthorizedURLs";
constexpr char kPluginLock[] = "PluginLock";
constexpr char kAllowUserOverride[] = "AllowUserOverride";
constexpr std::size_t kMaxFlagSize = MAX_PATH;
constexpr DWORD kNotAuthorized = MAXDWORD;
constexpr UINT kAuthorizeBoxStyle =
    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_TASKMODAL | MB_SETFOREGROUND;

enum class Verdict { kAllowed, kRefused, kInList, kNotInList };

Verdict ReadPluginLock(std::string_view url) {
  const RegKey key = RegKey::Open(HKEY_LOCAL_MACHINE, kSecurityKey, KEY_READ);
  if (!key) return key.GetStatus() == ERROR_FILE_NOT_FOUND ? Verdict::kAllowed : Verdict::kRefused;
  RegValue list;
  const LSTATUS status = key.Query(kPluginLock, list);
  if (status == ERROR_FILE_NOT_FOUND) return Verdict::kAllowed;
  if (status != ERROR_SUCCESS || !list.IsText()) return Verdict::kRefused;
  return ZkcIsUrlInList(url, list.ToText()) ? Verdict::kInList : Verdict::kNotInList;
}

}  // namespace

bool ZkcCheckPluginLock(std::string_view url) {
  switch (ReadPluginLock(url)) {
    case Verdict::kAllowed:
    case Verdict::kInList: return true;
    case Verdict::kRefused: return false;
    case Verdict::kNotInList: break;
  }
  return ZkcGetSecurityFlag(kAllowUserOverride) && ZkcCheckUserAuthorization(url);
}

bool ZkcGetSecurityFlag(const QxStr& name) {
  const std::optional<QxStr> flag =
      RegKey::Open(HKEY_LOCAL_MACHINE, kSecurityKey, KEY_READ).ReadString(name, kMaxFlagSize);
  return flag && QwStrStartsWith(*flag, "true", Case::kIgnore);
}

bool ZkcCheckUserAuthorization(std::string_view url) {
  const std::optional<SplitUrl> split = ZkcSplitUrl(url);
  if (!split) return false;
  const QxStr page = split->scheme + "://" + split->host;
  return ZkcIsAuthorizedUrl(page) || ZkcAskUserToAuthorize(page);
}

bool ZkcIsAuthorizedUrl(const QxStr& page) {
  const RegKey key = RegKey::Open(HKEY_CURRENT_USER, kAuthorizedKey, KEY_READ);
  const std::optional<RegValue> value = key.Read(page, sizeof(DWORD));
  return value && value->data.size() == sizeof(DWORD) && value->ToDword() != kNotAuthorized;
}

bool ZkcAuthorizeUrl(const QxStr& page) {
  return RegKey::Create(HKEY_CURRENT_USER, kAuthorizedKey, KEY_WRITE).WriteDword(page, 1) ==
         ERROR_SUCCESS;
}

bool ZkcAskUserToAuthorize(const QxStr& page) {
  const QxStr text =
      QxStr::Format(QwLoadString(nullptr, IDS_UNAUTHORIZED_USE).c_str(), page.c_str());
  const QxStr caption = QwLoadString(nullptr, IDS_SECURITY_ALERT);
  if (QxMessageBox(nullptr, text.c_str(), caption.c_str(), kAuthorizeBoxStyle) != IDYES)
    return false;
  ZkcAuthorizeUrl(page);
  return true;
}
