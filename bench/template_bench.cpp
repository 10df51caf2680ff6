// NewIssue through the DLL on templates of many nodes: no node may cost more as a report grows.
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "cross/util/com/bstr.h"

namespace {

constexpr int kSmall = 1000;
constexpr int kLarge = 10000;
constexpr int kRounds = 3;

std::string ClassNodes(int count) {
  std::string nodes;
  for (int i = 0; i < count; ++i) {
    nodes += "<SCRIPT><CLASS CLASSNAME=\"Class" + std::to_string(i) +
             "\">SELECT HostName<PROPERTY PROPNAME=\"Os\">OSName</PROPERTY></CLASS></SCRIPT>\n";
  }
  return nodes;
}

std::string LiteralNodes(int count) {
  std::string nodes;
  for (int i = 0; i < count; ++i) {
    const std::string name = "Literal" + std::to_string(i);
    nodes +=
        "<VALUE.OBJECTWITHPATH><INSTANCEPATH><NAMESPACEPATH><HOST>h</HOST>"
        "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></NAMESPACEPATH>"
        "<INSTANCENAME CLASSNAME=\"" +
        name + "\"><KEYBINDING NAME=\"Name\"><KEYVALUE>" + name +
        "</KEYVALUE></KEYBINDING></INSTANCENAME></INSTANCEPATH><INSTANCE CLASSNAME=\"" + name +
        "\"><PROPERTY NAME=\"Os\" TYPE=\"string\"><VALUE><SCRIPT>OSName</SCRIPT></VALUE>"
        "</PROPERTY></INSTANCE></VALUE.OBJECTWITHPATH>\n";
  }
  return nodes;
}

QxStr WriteTemplate(const BenchFolder& folder, const char* name, const std::string& nodes) {
  const QxStr path = folder.Path(name);
  std::ofstream(path.c_str(), std::ios::binary)
      << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<UPLOADINFO>\n"
      << nodes << "</UPLOADINFO>\n";
  return path;
}

double TimeNewIssue(const BenchFolder& folder, const QxStr& template_path) {
  const BuiltControl control;
  control->SetDataSpecFile(QxAnsiToBSTR(template_path).Get());
  control->SetDataDirectory(QxAnsiToBSTR(folder.Path("")).Get());
  return TimeBest(kRounds, [&] {
    Bstr id;
    if (FAILED(control->NewIssue(QxAnsiToBSTR("bench").Get(), id.Put()))) std::exit(2);
    control->DeleteXMLIssueId(id.Get());
  });
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const BenchFolder folder;
  bool holds = true;
  const struct {
    const char* name;
    std::string (*nodes)(int);
  } kinds[] = {{"\"CLASS\" elements", ClassNodes}, {"literal instances", LiteralNodes}};
  for (const auto& kind : kinds) {
    const double small =
        TimeNewIssue(folder, WriteTemplate(folder, "small.xml", kind.nodes(kSmall)));
    const double large =
        TimeNewIssue(folder, WriteTemplate(folder, "large.xml", kind.nodes(kLarge)));
    holds &= ReportRatio((std::string("NewIssue of 10,000 / 1,000 ") + kind.name).c_str(),
                         large / small, 12);
  }
  return holds ? 0 : 1;
}
