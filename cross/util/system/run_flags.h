// How a command is run: the flags that its callers pass down to the creation of the process.
#pragma once

#include "cross/util/base/win32.h"

inline constexpr DWORD kRunNoWait = 0x01;
inline constexpr DWORD kRunMinimized = 0x02;
// Wins over kRunMinimized.
inline constexpr DWORD kRunHidden = 0x04;
inline constexpr DWORD kRunConsoleSession = 0x10;
// Cancels kRunNoWait.
inline constexpr DWORD kRunWait = 0x20;
inline constexpr DWORD kRunAsConsoleUser = 0x40;

constexpr bool QwRunWaits(DWORD flags) { return !(flags & kRunNoWait) || (flags & kRunWait); }
