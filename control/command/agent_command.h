// The command lines that the local agent sends: the options, and what each asks for.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"

struct AgentCommand {
  // "/prob": the title of a new issue that is sent whole.
  std::optional<QxStr> problem;
  // "/zrtticket": accepted, and it fills nothing.
  std::optional<QxStr> ticket;
  // "/currentissue": answer with the current issue, made when there is none.
  bool current_issue = false;
  // "/issueFn": the id of the issue that "/expand" makes, else the issue whose cabinet answers.
  std::optional<QxStr> issue_id;
  // "/newissue": a new issue, sent and made current.
  bool new_issue = false;
  // "/s": empty for the context's server.
  QxStr server;
  // "/u": the user to act for.
  std::optional<QxStr> user;
  // "/tpl": empty for the template that the control has.
  QxStr spec_file;
  // "/expand": answer with a new issue's file.
  bool expand = false;
  // "/setregval": root and key joined by "\", value name, type and data, in their order.
  std::vector<std::array<QxStr, 4>> registry_values;
};

// Split as a Windows command line. Options compare without regard to case; an option that
// lacks its values is passed over, as is an argument that is no option; the last one wins.
AgentCommand QxParseAgentCommand(std::string_view line);
