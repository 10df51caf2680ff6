// The one door to <windows.h>, so that every unit sees the same names. It comes before any other
// Windows header.
#pragma once

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif

// Newer entry points are declared, but bound at run time wherever an older Windows lacks them.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0601

#include <windows.h>

// These would rename methods of ours. Windows' own functions are called by their A or W names.
#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef GetClassName
#undef GetCommandLine
#undef GetComputerName
#undef GetMessage
#undef GetObject
#undef GetUserName
#undef LoadString
#undef MoveFile
#undef RemoveDirectory
