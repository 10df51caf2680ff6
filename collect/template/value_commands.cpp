// Value commands: registry data, devices, file contents, ping and connection tests, and values of
// sectioned key/value files.
#include "collect/template/temp_parser.h"

// TODO: build the value commands; until then each one fails its node and says so.
bool CKlTempParser::EvalRegQueryValue(std::string_view, QxTemplateValue&) {
  return Unavailable("RegQueryValue");
}
bool CKlTempParser::EvalRegQueryDevice(std::string_view, QxTemplateValue&, QxStr&) {
  return Unavailable("RegQueryDevice");
}
bool CKlTempParser::EvalUncEnum(std::string_view, QxTemplateValue&) {
  return Unavailable("UncEnum");
}
bool CKlTempParser::EvalPingTest(std::string_view, QxTemplateValue&) {
  return Unavailable("PingTest");
}
bool CKlTempParser::EvalTestConnect(std::string_view, QxTemplateValue&) {
  return Unavailable("TestConnect");
}
bool CKlTempParser::EvalRegQueryKey(std::string_view, QxTemplateValue&) {
  return Unavailable("RegQueryKey");
}
bool CKlTempParser::EvalIniQueryValue(std::string_view, QxTemplateValue&) {
  return Unavailable("IniQueryValue");
}
bool CKlTempParser::EvalMatchRegValue(std::string_view, QxTemplateValue&) {
  return Unavailable("MatchRegValue");
}
