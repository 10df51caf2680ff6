// NewIssue through the DLL on templates of many nodes: no node may cost more as a report grows.
#include <cstdio>
#include <string>

#include "bench/bench.h"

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
        TimeNewIssue(folder, WriteTemplate(folder, "small.xml", kind.nodes(kSmall)), kRounds);
    const double large =
        TimeNewIssue(folder, WriteTemplate(folder, "large.xml", kind.nodes(kLarge)), kRounds);
    holds &= ReportRatio((std::string("NewIssue of 10,000 / 1,000 ") + kind.name).c_str(),
                         large / small, 12);
  }
  return holds ? 0 : 1;
}
