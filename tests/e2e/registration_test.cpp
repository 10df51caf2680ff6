// The built DLL as Windows and scripts see it: registered, created by name, and taken away.
#include "cross/util/config/reg_key.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"

namespace {

constexpr char kClassKey[] = "CLSID\\{7c3f2a40-91d6-4b8e-a25c-6e0f1b9d4c37}";

// What both scripts print, line by line, but for the languages' own words and error numbers
// (VBScript has a number of its own for E_NOTIMPL).
constexpr char kScriptAnswers[] =
    "version 7.0.2835.0\r\n"
    "exceptions %s\r\n"
    "too long 80004005\r\n"
    "history %s\r\n"
    "exceptions %s\r\n"
    "last error 0\r\n"
    "ok\r\n";

bool HasKey(const QxStr& path) {
  return static_cast<bool>(RegKey::Open(HKEY_CLASSES_ROOT, path, KEY_READ));
}

TEST(Registration, RegistersAnswersScriptsAndUnregisters) {
  ASSERT_EQ(RunRegsvr32("/s").exit_code, 0u);

  const QxStr class_key = kClassKey;
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, class_key + "\\InprocServer32", KEY_READ)
                .ReadString("")
                .value_or("")
                .CompareNoCase(BuildPath("qxmirel.dll")),
            0);
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, class_key + "\\InprocServer32", KEY_READ)
                .ReadString("ThreadingModel"),
            "Apartment");
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, "VNTL.Caseloom\\CurVer", KEY_READ).ReadString(""),
            "VNTL.Caseloom.1");
  EXPECT_TRUE(HasKey(class_key + "\\Programmable"));
  EXPECT_TRUE(HasKey("TypeLib\\{7C3F2A41-91D6-4B8E-A25C-6E0F1B9D4C37}\\1.0"));

  const ChildResult vbscript = RunScript("tests\\e2e\\scripts\\web_control.vbs");
  EXPECT_EQ(vbscript.exit_code, 0u);
  EXPECT_EQ(vbscript.output, QxStr::Format(kScriptAnswers, "True", "1BD", "False").View());
  const ChildResult jscript = RunScript("tests\\e2e\\scripts\\web_control.js");
  EXPECT_EQ(jscript.exit_code, 0u);
  EXPECT_EQ(jscript.output, QxStr::Format(kScriptAnswers, "true", "80004001", "false").View());

  ASSERT_EQ(RunRegsvr32("/u /s").exit_code, 0u);
  for (const char* removed : {kClassKey, "VNTL.Caseloom", "VNTL.Caseloom.1",
                              "TypeLib\\{7C3F2A41-91D6-4B8E-A25C-6E0F1B9D4C37}"}) {
    EXPECT_FALSE(HasKey(removed)) << removed;
  }
  EXPECT_TRUE(HasKey("CLSID"));
}

}  // namespace
