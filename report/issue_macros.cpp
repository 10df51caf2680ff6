#include "report/issue_macros.h"

#include "cross/util/base/win32.h"

#include <array>
#include <optional>

#include "cross/util/location/url_encode.h"
#include "cross/util/text/multibyte.h"
#include "report/issue_file_reader.h"

namespace {

// Only this much of a macro, without its percent signs, names its parts.
constexpr std::size_t kMacroTextLimit = 259;
// A longer candidate can't be a macro that names anything.
constexpr std::size_t kCandidateLimit = 4095;
constexpr std::string_view kPartSeparator = "::";
constexpr std::string_view kFirstInstance = "?";
constexpr std::string_view kAllInstances = "*";

// The class, instance and property of a macro; none unless all three are there.
std::optional<std::array<std::string_view, 3>> SplitMacro(std::string_view token) {
  const std::size_t first = token.find_first_not_of('%');
  if (first == std::string_view::npos) return std::nullopt;
  token = token.substr(first, token.find_last_not_of('%') + 1 - first);
  token = CutToLength(token, kMacroTextLimit);
  const std::size_t class_end = token.find(kPartSeparator);
  if (class_end == std::string_view::npos) return std::nullopt;
  const std::size_t instance_end = token.find(kPartSeparator, class_end + kPartSeparator.size());
  if (instance_end == std::string_view::npos) return std::nullopt;
  const std::string_view rest = token.substr(instance_end + kPartSeparator.size());
  return std::array{
      token.substr(0, class_end),
      token.substr(class_end + kPartSeparator.size(),
                   instance_end - class_end - kPartSeparator.size()),
      rest.substr(0, rest.find(kPartSeparator)),
  };
}

std::optional<QxStr> Resolve(const QxIssueDocument& document, std::string_view class_name,
                             std::string_view instance, std::string_view property) {
  // The class's own instances are walked rather than a list of their names, so that a name that
  // holds a comma is found all the same.
  const auto ValueOf = [&](const QxCimInstance& found) {
    const QxCimProperty* held = found.FindProperty(property);
    return held ? held->value : QxStr();
  };
  if (instance == kFirstInstance) {
    const auto instances = document.GetClassInstances(class_name);
    if (instances.empty()) return std::nullopt;
    return ValueOf(*instances.front());
  }
  if (instance == kAllInstances) {
    QxKVList values;
    for (const QxCimInstance* found : document.GetClassInstances(class_name)) {
      values.AddValue(found->keyValue, ValueOf(*found));
    }
    if (values.empty()) return std::nullopt;
    QxStr joined;
    std::string_view separator;
    for (const auto& [name, value] : values) {
      joined += std::exchange(separator, "|");
      ((joined += name) += ',') += value;
    }
    return joined;
  }
  QxStr value;
  if (!QxGetInstanceProperty(document, class_name, instance, property, value)) return std::nullopt;
  return value;
}

}  // namespace

bool QxIsIssueMacro(std::string_view token) {
  const auto parts = SplitMacro(token);
  return parts && !(*parts)[0].empty() && !(*parts)[1].empty() && !(*parts)[2].empty();
}

bool QxGetIssueMacroPart(std::string_view token, int index, QxStr& part) {
  part.Empty();
  const auto parts = SplitMacro(token);
  if (!parts || index < 0 || index >= static_cast<int>(parts->size())) return false;
  part = (*parts)[index];
  return !part.IsEmpty();
}

bool QxCollectIssueMacros(std::string_view text, QxContextMacro& macros) {
  std::size_t open = text.find('%');
  while (open != std::string_view::npos && open + 1 < text.size()) {
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    const std::string_view candidate = text.substr(open, close + 1 - open);
    if (candidate.size() <= kCandidateLimit && QxIsIssueMacro(candidate)) {
      macros.AddValue(QxStr(candidate), {});
      // A macro's closing sign opens nothing, so the text between two macros stays text.
      open = text.find('%', close + 1);
    } else {
      // The closing sign of what is no macro may open the next one, as in "100% %A::B::C%".
      open = close;
    }
  }
  return true;
}

bool QxResolveIssueMacros(const QxIssueDocument& document, QxContextMacro& macros,
                          bool url_encode) {
  for (auto& [key, value] : macros) {
    QxStr class_name, instance, property;
    QxGetIssueMacroPart(key, 0, class_name);
    QxGetIssueMacroPart(key, 1, instance);
    QxGetIssueMacroPart(key, 2, property);
    QxStr replacement = Resolve(document, class_name, instance, property).value_or(key);
    value = url_encode ? QwUrlEncode(replacement, Reserved::kEscape) : std::move(replacement);
  }
  return true;
}

bool QxExpandIssueMacros(const QxStr& path, const QxStr& text, QxStr& out, bool url_encode) {
  out.Empty();
  if (path.IsEmpty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
  if (text.IsEmpty()) return true;
  QxContextMacro macros;
  QxCollectIssueMacros(text, macros);
  if (macros.empty()) return true;
  QxIssueDocument document;
  QxStr error;
  if (QxReadIssueFile(path, document, error) != kIssueReadOk) return true;
  QxResolveIssueMacros(document, macros, url_encode);
  out = text;
  macros.Expand(out);
  return true;
}
