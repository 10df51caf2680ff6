#include "cross/util/image/pe_file.h"

#include <algorithm>
#include <array>

#include "cross/util/config/settings.h"
#include "cross/util/image/pe_image.h"
#include "cross/util/paths/path.h"

namespace {

constexpr std::size_t kMaxExtensionList = 4096;
constexpr char kOpenImagesSetting[] = "NoPeExt";
constexpr char kExtensionListSetting[] = "PeExtList";

constexpr std::array<std::string_view, 25> kBuiltInExtensions = {
    ".DLL", ".EXE", ".BIN", ".OLB", ".OCX", ".SAM", ".PKG", ".DRV", ".SYS",
    ".FON", ".WLL", ".AWX", ".CNV", ".CMP", ".WPC", ".XLL", ".FAE", ".CPL",
    ".OCA", ".TLB", ".SCR", ".ACM", ".OCM", ".API", ".COM"};

PeFileRule ReadPeFileRule() {
  PeFileRule rule;
  DWORD open_images = 0;
  QwGetMachineSettingsDword({}, kOpenImagesSetting, open_images);
  rule.open_image = open_images != 0;
  if (rule.open_image) return rule;
  QxStr list;
  if (QwGetMachineSettingsString({}, kExtensionListSetting, list, kMaxExtensionList + 1) ==
      ERROR_SUCCESS) {
    rule.extensions = ParsePeExtensionList(list);
  }
  return rule;
}

}  // namespace

std::set<QxStr, iTCHAR_less> ParsePeExtensionList(std::string_view list) {
  std::set<QxStr, iTCHAR_less> extensions;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find_first_of("|\r\n"), list.size());
    if (end > 0) extensions.emplace(list.substr(0, end));
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return extensions;
}

const PeFileRule& CachedPeFileRule() {
  static const PeFileRule rule = ReadPeFileRule();
  return rule;
}

bool IsPeFileByRule(const PeFileRule& rule, const QxStr& path) {
  if (rule.open_image) {
    return QxPeImage(path, /*want_64_bit=*/false).IsValid() || QxPeImage(path, true).IsValid();
  }
  if (rule.extensions) {
    const std::size_t dot = path.ReverseFind('.');
    return dot != kNotFound && rule.extensions->contains(path.View().substr(dot));
  }
  const QxStr extension = QxStr(QwSplitLocation(path).extension).MakeUpper();
  return std::ranges::find(kBuiltInExtensions, extension.View()) != kBuiltInExtensions.end();
}

bool QwIsPeFile(const QxStr& path) { return IsPeFileByRule(CachedPeFileRule(), path); }
