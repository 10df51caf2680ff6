// A registry of the test's own.
#pragma once

#include "cross/util/config/reg_key.h"

// While this lives, HKLM, HKCU and HKCR are empty keys that only this process sees. They have one
// view, so a test of the two views uses the real registry. COM keeps reading the real classes,
// and under Wine the classes that this process writes through the 32-bit view reach the real
// HKCR as well: such a test names classes of its own, never the product's.
class TestRegistry {
 public:
  TestRegistry();
  TestRegistry(const TestRegistry&) = delete;
  ~TestRegistry();

 private:
  QxStr path_;
};

// These make the key when it is missing.
void SetRegString(HKEY root, const QxStr& path, const QxStr& name, const QxStr& text);
void SetRegDword(HKEY root, const QxStr& path, const QxStr& name, DWORD number);
void SetRegData(HKEY root, const QxStr& path, const QxStr& name, DWORD type, std::string_view data);

std::optional<QxStr> GetRegString(HKEY root, const QxStr& path, const QxStr& name);
