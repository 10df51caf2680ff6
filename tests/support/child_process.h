// Runs another Windows program to its end, as a user's command line would.
#pragma once

#include "cross/util/base/win32.h"

#include <string>

#include "cross/util/text/qx_str.h"

struct ChildResult {
  DWORD exit_code = MAXDWORD;
  std::string output;  // Standard output and error together.
};

// Fails the test when the program can't start or doesn't end within a minute.
ChildResult RunChild(const QxStr& command_line);

// The 32-bit programs of the Windows installation.
QxStr SystemProgram(const QxStr& name);

// Runs a VBScript or JScript file of the checkout's with cscript; the script's arguments follow.
ChildResult RunScript(const QxStr& source_path, const QxStr& arguments = {});
