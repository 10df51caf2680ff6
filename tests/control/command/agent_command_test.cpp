#include "control/command/agent_command.h"

#include "tests/support/test.h"

namespace {

TEST(AgentCommand, ReadsEachOptionWithItsValues) {
  const AgentCommand command = QxParseAgentCommand(
      "/PROB \"No paper\" /ZrtTicket T-1 /CurrentIssue /issuefn abc /NEWISSUE /s \\\\srv\\qor\\ "
      "/U bob /Tpl c:\\t.xml /Expand /other /SetRegVal HKCU\\Software\\X Name REG_SZ \"a b\"");
  EXPECT_EQ(command.problem, QxStr("No paper"));
  EXPECT_EQ(command.ticket, QxStr("T-1"));
  EXPECT_TRUE(command.current_issue);
  EXPECT_EQ(command.issue_id, QxStr("abc"));
  EXPECT_TRUE(command.new_issue);
  EXPECT_EQ(command.server, "\\\\srv\\qor\\");
  EXPECT_EQ(command.user, QxStr("bob"));
  EXPECT_EQ(command.spec_file, "c:\\t.xml");
  EXPECT_TRUE(command.expand);
  ASSERT_EQ(command.registry_values.size(), 1u);
  EXPECT_THAT(command.registry_values[0],
              testing::ElementsAre("HKCU\\Software\\X", "Name", "REG_SZ", "a b"));
}

// What a line leaves of the options that take values: "-" for none.
std::string ValuesOf(const AgentCommand& command) {
  std::string values;
  for (const std::optional<QxStr>* value :
       {&command.problem, &command.ticket, &command.issue_id, &command.user}) {
    values += *value ? std::string((*value)->View()) : "-";
    values += ",";
  }
  return values + std::string(command.server.View()) + "," + std::string(command.spec_file.View());
}

TEST(AgentCommand, PassesOverOptionsThatLackTheirValues) {
  const struct {
    const char* line;
    const char* values;  // problem, ticket, issue id, user, server, template
  } cases[] = {
      {"/prob", "-,-,-,-,,"},
      {"/issueFn", "-,-,-,-,,"},
      {"/u /zrtticket", "-,-,-,/zrtticket,,"},
      {"/s one /s", "-,-,-,-,,"},
      {"/tpl a.xml /tpl", "-,-,-,-,,"},
      {"/s one /tpl a.xml", "-,-,-,-,one,a.xml"},
      {"/prob first /PROB second", "second,-,-,-,,"},
      {"/prob /newissue", "/newissue,-,-,-,,"},
      {"/setregval HKCU\\X Name REG_SZ", "-,-,-,-,,"},
  };
  for (const auto& test : cases) {
    const AgentCommand command = QxParseAgentCommand(test.line);
    EXPECT_EQ(ValuesOf(command), test.values) << test.line;
    EXPECT_FALSE(command.new_issue) << test.line;
    EXPECT_TRUE(command.registry_values.empty()) << test.line;
  }
}

}  // namespace
