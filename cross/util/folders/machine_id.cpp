#include "cross/util/folders/machine_id.h"

#include "cross/util/base/win32.h"

#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/files/guid_string.h"
#include "cross/util/folders/dir_macros.h"

namespace {

constexpr char kClassesKey[] = "Software\\Classes";
constexpr char kMacIdValue[] = "QMID";
constexpr std::size_t kMaxIdSize = MAX_PATH;

enum class Place { kNowhere, kUserRoot, kMachine, kClassesRoot };

std::optional<QxStr> ReadId(HKEY root, const char* path, const QxStr& name) {
  return RegKey::Open(root, path, KEY_READ).ReadString(name, kMaxIdSize);
}

}  // namespace

std::optional<QxStr> ZkcReadMacId(bool regenerate, MacIdName name_kind) {
  const QxStr name = name_kind == MacIdName::kPlain
                         ? QxStr(kMacIdValue)
                         : QxStr::Format("%s_%s", kMacIdValue, QwGetMachineName().c_str());
  const HKEY user_root = ZkcGetUserRoot();
  Place place = Place::kNowhere;
  std::optional<QxStr> id;
  if ((id = ReadId(user_root, kClassesKey, name))) {
    place = Place::kUserRoot;
  } else if ((id = ReadId(HKEY_LOCAL_MACHINE, kClassesKey, name))) {
    place = Place::kMachine;
  } else if ((id = ReadId(HKEY_CLASSES_ROOT, "", name))) {
    place = Place::kClassesRoot;
  }
  if (!regenerate && (place == Place::kUserRoot || place == Place::kMachine)) return id;
  if (place == Place::kNowhere || regenerate) id = QwNewGuidString(true);
  if (id->IsEmpty()) return std::nullopt;

  // The machine's key serves every user, so an id goes there unless it was the user's own.
  if (place != Place::kUserRoot &&
      RegKey::Open(HKEY_LOCAL_MACHINE, kClassesKey, KEY_SET_VALUE).WriteString(name, *id) ==
          ERROR_SUCCESS) {
    return id;
  }
  if (RegKey::Create(user_root, kClassesKey, KEY_SET_VALUE).WriteString(name, *id) ==
      ERROR_SUCCESS) {
    return id;
  }
  // An id that was found stays good unsaved; a new one that no key holds would change each time.
  if (place == Place::kClassesRoot && !regenerate) return id;
  return std::nullopt;
}

const QxStr& ZkcGetMacId() {
  static const QxStr id = ZkcReadMachineMacId(false).value_or("");
  return id;
}
