#include "cross/util/config/registry_names.h"

#include <array>

#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"

namespace {

constexpr char kRunOnceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr char kUnknownRoot[] = "UNKN";
constexpr char kUserRootName[] = "HKCU";

struct RootName {
  std::string_view name;
  HKEY root;  // Null for the context's user root.
};

// In the order in which a text's start is tried.
const std::array<RootName, 5> kRootNames = {{
    {"HKLM", HKEY_LOCAL_MACHINE},
    {"HKCR", HKEY_CLASSES_ROOT},
    {kUserRootName, nullptr},
    {"HKU", HKEY_USERS},
    {"HKCC", HKEY_CURRENT_CONFIG},
}};

HKEY Resolve(const RootName& entry) { return entry.root ? entry.root : ZkcGetUserRoot(); }

}  // namespace

QxStr QwHKeyToName(HKEY root) {
  for (const RootName& entry : kRootNames) {
    if (Resolve(entry) == root) return entry.name;
  }
  return kUnknownRoot;
}

HKEY QwNameToHKey(std::string_view text) {
  for (const RootName& entry : kRootNames) {
    if (QwStrStartsWith(text, entry.name, Case::kIgnore)) return Resolve(entry);
  }
  return nullptr;
}

RegistrySpec QwSplitRegistrySpec(std::string_view spec) {
  const std::size_t separator = FindChar(spec, '\\');
  if (separator == kNotFound) return {spec, {}, {}};
  RegistrySpec parts;
  const std::size_t dash = FindLastChar(spec, '-');
  if (dash != kNotFound) {
    parts.value = spec.substr(dash + 1);
    spec = spec.substr(0, dash);
  }
  parts.root = spec.substr(0, separator);
  if (separator < spec.size()) parts.path = spec.substr(separator + 1);
  return parts;
}

bool QwSetRunOnce(const QxStr& value_name, const QxStr& command_line, bool machine) {
  const HKEY root = machine ? HKEY_LOCAL_MACHINE : ZkcGetUserRoot();
  const RegKey key = RegKey::Create(root, kRunOnceKey, KEY_READ | KEY_WRITE);
  return key.Write(value_name, REG_SZ, AsBytes(command_line)) == ERROR_SUCCESS;
}
