#include "cross/util/startup/start_up.h"

#include "cross/util/text/resource_strings.h"
#include "resources/string_ids.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

const QxStr kProvider = "SOFTWARE\\Vantrell\\ProviderList\\default";

TEST(StartUp, TraceMasksComeFromDwordSettings) {
  // As the DLL's start-up meets it: no thread has a context.
  const TestContext context;
  const TestRegistry registry;
  QxTrace::Options options = QwReadTraceSettings();
  EXPECT_EQ(options.categories, kTraceErrors);
  EXPECT_EQ(options.levels, kLevelError);

  SetRegDword(HKEY_LOCAL_MACHINE, kProvider + "\\General", "TraceMask", 3);
  SetRegString(HKEY_LOCAL_MACHINE, kProvider + "\\General", "LevelMask", "9");
  options = QwReadTraceSettings();
  EXPECT_EQ(options.categories, 3u);
  EXPECT_EQ(options.levels, kLevelError);
}

TEST(StartUp, TheSatelliteComesBeforeTheModule) {
  EXPECT_EQ(QwGetSatelliteSection(1031, 1033), "Intl\\1031");
  EXPECT_EQ(QwGetSatelliteSection(0, 1033), "Intl\\1033");

  // As the DLL's start-up meets it: no thread has a context.
  const TestContext context;
  const TestRegistry registry;
  const QxStr section =
      kProvider + "\\" + QwGetSatelliteSection(GetUserDefaultLangID(), GetSystemDefaultLangID());
  const HMODULE program = GetModuleHandleA(nullptr);
  EXPECT_EQ(QwLoadSatelliteDll(program), nullptr);

  // The section's default value serves every module; the program's own name comes first.
  SetRegString(HKEY_LOCAL_MACHINE, section, "", "no such satellite.dll");
  SetRegString(HKEY_LOCAL_MACHINE, section, "startup_test.exe", BuildPath("tests\\satellite.dll"));
  EXPECT_NE(QwLoadSatelliteDll(program), nullptr);
  // Mapped for its strings only: none of its code ran.
  EXPECT_EQ(GetEnvironmentVariableA("QX_SATELLITE_RAN", nullptr, 0), 0u);
  // The satellite lacks the program's strings, which still come from the program.
  EXPECT_FALSE(QwLoadString(nullptr, IDS_ERR_FILE_NOT_FOUND).IsEmpty());

  // A satellite's own strings are read from the image mapped for them.
  SetRegString(HKEY_LOCAL_MACHINE, section, "startup_test.exe", BuildPath("qxmirel.dll"));
  const HMODULE strings = QwLoadSatelliteDll(program);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(QwLoadString(strings, IDS_MODULE_VERSION), "7.0.2835.0");
}

}  // namespace
