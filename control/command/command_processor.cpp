#include "control/command/command_processor.h"

#include "control/command/agent_command.h"
#include "control/command/command_answer.h"
#include "cross/util/config/context.h"
#include "cross/util/config/user_hive.h"
#include "cross/util/files/guid_string.h"
#include "cross/util/text/resource_strings.h"
#include "resources/string_ids.h"

namespace {

// The agent takes its issues itself: they are not queued for posting.
constexpr char kNotQueuedForPosting[] = "0";

QxStr AnalystIssueTitle() { return QwLoadString(nullptr, IDS_ANALYST_CREATED_ISSUE); }

}  // namespace

HRESULT CommandProcessor::Run(std::string_view line, HRESULT output_found, IStream& answer) {
  const AgentCommand command = QxParseAgentCommand(line);
  for (const auto& [root_and_key, name, type, data] : command.registry_values) {
    host_.SetRegValueCommand(root_and_key, name, type, data);
  }
  host_.SetCurrentServer(command.server.IsEmpty() ? ZkcGetContextValue("QorServer")
                                                  : command.server);
  // The switch builds the thread's context anew, for the process's own user; the agent's user
  // comes after it, so that the rest of the command acts for that user and their registry root.
  if (command.user && command.user->CompareNoCase(ZkcGetUserName()) != 0) {
    QwSetCurrentUser(*command.user);
  }
  if (!command.spec_file.IsEmpty()) host_.SetDataSpecFile(command.spec_file);
  if (FAILED(output_found)) return output_found;

  if (command.expand) {
    AnswerExpandedIssue(command.issue_id.value_or(""), answer);
    return S_OK;
  }
  if (command.issue_id) {
    AnswerIssueCabinet(*command.issue_id, answer);
    return S_OK;
  }
  if (command.problem && !command.problem->IsEmpty()) {
    QxStr id;
    if (host_.CreateIssue(*command.problem, kNotQueuedForPosting, id, std::nullopt)) {
      host_.SubmitIssue(id);
      if (!command.current_issue) QxWriteTextToStream(answer, id);
    }
  }
  if (command.new_issue) QxWriteTextToStream(answer, host_.NewAndSubmitIssue(AnalystIssueTitle()));
  if (command.current_issue) {
    QxStr id = host_.GetCurrentIssue();
    if (id.IsEmpty()) id = host_.NewAndSubmitIssue(AnalystIssueTitle());
    QxWriteTextToStream(answer, id);
  }
  return S_OK;
}

// The issue is made under a name of its own, which goes with its files once they are answered:
// the report, its cabinet and the cabinet of the machine's files that the template marked.
void CommandProcessor::AnswerExpandedIssue(const QxStr& issue_id, IStream& answer) {
  const QxStr file_name = QwNewGuidString(false);
  QxStr id = issue_id;
  if (!host_.CreateIssue(AnalystIssueTitle(), kNotQueuedForPosting, id, file_name)) return;
  const std::optional<QxStr> path = host_.GetIssueXmlPath(file_name);
  if (!path) return;
  if (host_.EnsureIssueXml(*path)) QxWriteFileToStream(answer, *path);
  host_.DeleteIssueFiles(file_name);
}

void CommandProcessor::AnswerIssueCabinet(const QxStr& issue_id, IStream& answer) {
  const std::optional<QxStr> cabinet = host_.GetIssueCabPath(issue_id);
  if (cabinet && host_.EnsureIssueCab(*cabinet)) QxWriteFileToStream(answer, *cabinet);
}
