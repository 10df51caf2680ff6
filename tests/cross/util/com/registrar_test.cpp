#include "cross/util/com/registrar.h"

#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kScript[] = R"(HKCR
{
  Maker.Thing.1 = s 'A ''quoted'' name'
  {
    CLSID = s '{00000000-0000-0000-0000-000000000001}'
  }
  NoRemove CLSID
  {
    ForceRemove {00000000-0000-0000-0000-000000000001} = s 'Thing'
    {
      InprocServer32 = s '%MODULE%'
      {
        val ThreadingModel = s 'Apartment'
        val Count = d '7'
      }
      ForceRemove 'Programmable'
    }
  }
})";

constexpr char kClassKey[] = "CLSID\\{00000000-0000-0000-0000-000000000001}";

TEST(Registrar, WritesTheTreeAndTakesAwayWhatIsOurs) {
  const TestRegistry registry;
  SetRegString(HKEY_CLASSES_ROOT, "CLSID\\Other", "", "stays");
  const ScriptReplacements module = {{"MODULE", "C:\\it's\\%d.dll"}};
  ASSERT_EQ(RunRegistrationScript(kScript, module, Registration::kRegister), S_OK);

  const QxStr server = QxStr(kClassKey) + "\\InprocServer32";
  EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, "Maker.Thing.1", ""), "A 'quoted' name");
  EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, server, ""), "C:\\it's\\%d.dll");
  EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, server, "ThreadingModel"), "Apartment");
  EXPECT_EQ(RegKey::Open(HKEY_CLASSES_ROOT, server, KEY_READ).ReadDword("Count"), 7u);
  EXPECT_TRUE(RegKey::Open(HKEY_CLASSES_ROOT, QxStr(kClassKey) + "\\Programmable", KEY_READ));

  ASSERT_EQ(RunRegistrationScript(kScript, module, Registration::kUnregister), S_OK);
  EXPECT_FALSE(RegKey::Open(HKEY_CLASSES_ROOT, "Maker.Thing.1", KEY_READ));
  EXPECT_FALSE(RegKey::Open(HKEY_CLASSES_ROOT, kClassKey, KEY_READ));
  EXPECT_EQ(GetRegString(HKEY_CLASSES_ROOT, "CLSID\\Other", ""), "stays");
}

TEST(Registrar, RefusesABrokenScriptWithoutWriting) {
  const TestRegistry registry;
  for (const char* script : {"HKCR { Key = s 'open", "HKXX { Key }", "HKCR { Key = s '%NONE%' }",
                             "HKCR { Key { val = s 'x' }"}) {
    EXPECT_EQ(RunRegistrationScript(script, {}, Registration::kRegister),
              HRESULT_FROM_WIN32(ERROR_INVALID_DATA))
        << script;
  }
  EXPECT_FALSE(RegKey::Open(HKEY_CLASSES_ROOT, "Key", KEY_READ));
}

}  // namespace
