// The running processes, as texts of a name and a process id.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/text/string_set.h"

enum class ProcessListWay { kToolhelp, kPsapi };

// Windows 9x entries are "NAME.EXE (ID)", from the toolhelp snapshot; NT ones "FULL PATH(ID)",
// from PSAPI, which reads 32-bit processes only. None when the way's entry points are missing.
std::optional<QxStrSet> QwGetProcessList();
std::optional<QxStrSet> QwGetProcessList(ProcessListWay way);

std::optional<DWORD> QwGetExplorerProcessId();
// The id of the first entry whose file is the shell's.
std::optional<DWORD> QwFindExplorerProcessId(const QxStrSet& processes);
