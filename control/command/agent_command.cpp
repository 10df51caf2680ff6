#include "control/command/agent_command.h"

#include "cross/util/text/command_line.h"

namespace {

constexpr std::size_t kRegistryValueCount = 4;

}  // namespace

AgentCommand QxParseAgentCommand(std::string_view line) {
  const std::vector<QxStr> arguments = QwSplitCommandLine(line).arguments;
  AgentCommand command;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const QxStr& option = arguments[at];
    const std::size_t following = arguments.size() - at - 1;
    const auto is = [&](std::string_view name) { return option.CompareNoCase(name) == 0; };
    // These take their value only when one follows.
    for (auto [name, value] :
         {std::pair{"/prob", &command.problem}, std::pair{"/zrtticket", &command.ticket},
          std::pair{"/issueFn", &command.issue_id}, std::pair{"/u", &command.user}}) {
      if (is(name) && following > 0) *value = arguments[++at];
    }
    // These, as the last argument, stand for none.
    for (auto [name, value] :
         {std::pair{"/s", &command.server}, std::pair{"/tpl", &command.spec_file}}) {
      if (is(name)) *value = following > 0 ? arguments[++at] : QxStr();
    }
    if (is("/currentissue")) command.current_issue = true;
    if (is("/newissue")) command.new_issue = true;
    if (is("/expand")) command.expand = true;
    if (is("/setregval") && following >= kRegistryValueCount) {
      command.registry_values.push_back(
          {arguments[at + 1], arguments[at + 2], arguments[at + 3], arguments[at + 4]});
      at += kRegistryValueCount;
    }
  }
  return command;
}
