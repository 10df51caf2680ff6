#include "cross/util/files/pe_file.h"

#include <algorithm>
#include <array>

#include "cross/util/files/interim.h"
#include "cross/util/files/path.h"

namespace {

constexpr std::size_t kMaxExtensionList = 4096;

constexpr std::array<std::string_view, 25> kBuiltInExtensions = {
    ".DLL", ".EXE", ".BIN", ".OLB", ".OCX", ".SAM", ".PKG", ".DRV", ".SYS",
    ".FON", ".WLL", ".AWX", ".CNV", ".CMP", ".WPC", ".XLL", ".FAE", ".CPL",
    ".OCA", ".TLB", ".SCR", ".ACM", ".OCM", ".API", ".COM"};

PeFileRule ReadPeFileRule() {
  PeFileRule rule;
  rule.open_image = files_interim::ReadMachineSettingDword({}, "NoPeExt").value_or(0) != 0;
  if (rule.open_image) return rule;
  const std::optional<QxStr> list =
      files_interim::ReadMachineSettingString({}, "PeExtList", kMaxExtensionList);
  if (list) rule.extensions = ParsePeExtensionList(*list);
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
  if (rule.open_image) return files_interim::IsValidPeImage(path);
  if (rule.extensions) {
    const std::size_t dot = path.ReverseFind('.');
    return dot != kNotFound && rule.extensions->contains(path.View().substr(dot));
  }
  const QxStr extension = QxStr(QwSplitLocation(path).extension).MakeUpper();
  return std::ranges::find(kBuiltInExtensions, extension.View()) != kBuiltInExtensions.end();
}

bool QwIsPeFile(const QxStr& path) { return IsPeFileByRule(CachedPeFileRule(), path); }
