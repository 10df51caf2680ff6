#include "cross/util/startup/start_up.h"

#include "cross/util/config/settings.h"
#include "cross/util/diagnostics/out_of_memory.h"
#include "cross/util/text/resource_strings.h"

namespace {

constexpr char kGeneralSection[] = "General";
constexpr char kIntlSection[] = "Intl";

}  // namespace

QxTrace::Options QwReadTraceSettings() {
  QxTrace::Options options;
  DWORD mask = 0;
  if (QwGetMachineSettingsDword(kGeneralSection, "TraceMask", mask) == ERROR_SUCCESS) {
    options.categories = mask;
  }
  if (QwGetMachineSettingsDword(kGeneralSection, "LevelMask", mask) == ERROR_SUCCESS) {
    options.levels = mask;
  }
  return options;
}

QxStr QwGetSatelliteSection(LANGID user_language, LANGID system_language) {
  const LANGID language = user_language ? user_language : system_language;
  return QxStr::Format("%s\\%ld", kIntlSection, static_cast<long>(language));
}

HMODULE QwLoadSatelliteDll(HMODULE module) {
  HMODULE satellite = nullptr;
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::string_view module_path(path, length);
    const QxStr file_name = module_path.substr(module_path.find_last_of("\\/") + 1);
    const QxStr section = QwGetSatelliteSection(GetUserDefaultLangID(), GetSystemDefaultLangID());
    QxStr satellite_path;
    if (QwGetMachineSettingsString(section, file_name, satellite_path) != ERROR_SUCCESS) {
      QwGetMachineSettingsString(section, "", satellite_path);
    }
    // Only its string table is read, so it is mapped as resources, and none of its code runs.
    if (!satellite_path.IsEmpty()) {
      satellite = LoadLibraryExA(satellite_path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    }
    if (satellite) QwAddResourceModule(satellite);
  }
  QwAddResourceModule(module);
  return satellite;
}

void QwStartModule(HMODULE module) {
  QxTrace::Configure(QwReadTraceSettings());
  QwLoadSatelliteDll(module);
  InstallOutOfMemoryHandler();
}
