// "UncEnum": the content of a file at any location, with a header that tells where it came from.
#include "collect/sysinfo/agent_version.h"
#include "collect/template/temp_parser.h"
#include "cross/util/folders/temp_file.h"
#include "cross/util/image/version_info.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"
#include "cross/util/textfiles/text_file.h"
#include "report/value_encoder.h"

namespace {

constexpr char kFieldSeparators[] = "|";
constexpr char kQuote = '"';
constexpr char kNoCData[] = "NOCDATA";
constexpr char kNoVersion[] = "NOVERSION";
constexpr char kNoEncode[] = "NOENCODE";
constexpr char kNoInfo[] = "NOINFO";
constexpr std::string_view kSource = "SOURCE=";
constexpr char kTempPrefix[] = "_unc";
constexpr char kHeaderOpen[] = "[UNCINFO";
constexpr char kHeaderClose[] = "]\n";
constexpr char kAgentVersion[] = "|AGENTVERSION=";
constexpr char kNoProgramVersion[] = "0.0.0.0";

struct UncRequest {
  bool info = true;
  bool version = true;
  bool cdata = true;
  bool encode = true;
  QxStr source;
  QxStr header;
};

UncRequest ParseRequest(std::string_view text) {
  if (text.starts_with(kQuote)) text.remove_prefix(1);
  if (text.ends_with(kQuote)) text.remove_suffix(1);
  UncRequest request;
  // The words compare upper-cased, but a location keeps its case: a URL's path depends on it.
  for (const QxStr& field : QwSplitQuoted(text, kFieldSeparators).value_or(std::vector<QxStr>{})) {
    QxStr upper = field;
    upper.MakeUpper();
    const std::size_t source = upper.Find(kSource);
    if (upper == kNoCData) {
      request.cdata = false;
    } else if (upper == kNoVersion) {
      request.version = false;
    } else if (upper == kNoEncode) {
      request.encode = false;
    } else if (upper == kNoInfo) {
      request.info = false;
    } else if (source != kNotFound && source + kSource.size() < upper.GetLength()) {
      request.source = QxStr(field.View().substr(source + kSource.size()));
    } else {
      continue;
    }
    request.header += "|" + upper;
  }
  return request;
}

std::optional<QxStr> CopyUncFile(const QxStr& source) {
  const QxUncObjectPtr location(source);
  if (!location) return std::nullopt;
  const QwTempFile copy(kTempPrefix);
  if (copy.GetPath().IsEmpty() || !location->GetLocalFile(copy.GetPath())) return std::nullopt;
  return QwReadTextFile(copy.GetPath());
}

QxStr ProgramVersion() {
  const std::optional<QxFixedVersion> fixed = QxVersionInfo(nullptr).GetFixedVersion();
  return fixed ? FormatFileVersion(*fixed) : QxStr(kNoProgramVersion);
}

}  // namespace

bool CKlTempParser::EvalUncEnum(std::string_view text, QxTemplateValue& value) {
  UncRequest request = ParseRequest(text);
  if (request.source.IsEmpty()) return false;
  std::optional<QxStr> content = CopyUncFile(request.source);
  if (!content) return false;
  if (request.info) {
    if (request.version) request.header += kAgentVersion + ProgramVersion();
    content = kHeaderOpen + request.header + kHeaderClose + *content;
  }
  value.raw = request.cdata;
  value.text = request.encode ? QxEncodeXmlValue(*content) : *content;
  return true;
}
