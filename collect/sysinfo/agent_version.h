// The versions of two programs of the local agent, as issue values.
#pragma once

#include <string_view>

#include "cross/util/image/version_info.h"
#include "cross/util/text/qx_str.h"

// "%d.%d.%d.%d"; "0.0.0.0" when the program or its version can't be found.
QxStr QxGetAgentVersion();
QxStr QxGetAgentCommandVersion();

// The program that a server's registered command line starts.
QxStr AgentServerPath(std::string_view command_line);
QxStr FormatFileVersion(const QxFixedVersion& version);
