// What every test includes: GoogleTest, and the system's types in its messages.
#pragma once

#include "cross/util/base/win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "cross/util/text/qx_str.h"

inline void PrintTo(const QxStr& text, std::ostream* out) {
  *out << testing::PrintToString(text.View());
}

// The codes on the thread's error list, oldest first. Empties the list.
std::vector<DWORD> TakeErrorCodes();

// A file that the build made, such as "qxmirel.dll", and one of the checkout, such as
// "examples\\default.xml".
QxStr BuildPath(const QxStr& name);
QxStr SourcePath(const QxStr& name);
