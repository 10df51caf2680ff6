// Runs a program of the Linux host, which the tests take as a reader and writer of archives and
// XML that owes nothing to ours.
#pragma once

#include <optional>
#include <string>

#include "cross/util/text/qx_str.h"

// The path by which the host sees a file of Windows'.
std::string UnixPath(const QxStr& path);

// Runs a shell command in `folder`, and gives its exit status; none when it did not end in time.
std::optional<int> RunUnixCommand(const QxStr& folder, const std::string& command);
