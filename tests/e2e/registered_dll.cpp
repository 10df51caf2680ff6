/*
 * Runs regsvr32 as a child process to register the built DLL on construction and unregister it on
 * destruction, expecting exit code 0 both times.
 */
#include "tests/e2e/registered_dll.h"

#include "tests/support/test.h"

ChildResult RunRegsvr32(const char* options) {
  return RunChild(QxStr::Format("\"%s\" %s \"%s\"", SystemProgram("regsvr32.exe").c_str(), options,
                                BuildPath("qxmirel.dll").c_str()));
}

RegisteredDll::RegisteredDll() { EXPECT_EQ(RunRegsvr32("/s").exit_code, 0u); }

RegisteredDll::~RegisteredDll() { EXPECT_EQ(RunRegsvr32("/u /s").exit_code, 0u); }
