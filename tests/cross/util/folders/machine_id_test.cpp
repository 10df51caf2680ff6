#include "cross/util/folders/machine_id.h"

#include "cross/util/folders/dir_macros.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kClasses[] = "Software\\Classes";
constexpr char kId[] = "{00000000-0000-0000-0000-000000000001}";

class MachineId : public testing::Test {
 protected:
  const TestContext context_;
  const TestRegistry registry_;
};

TEST_F(MachineId, AFoundIdIsKeptAndANewOneStored) {
  // The machine's classes key is missing, so a new id goes to the user's.
  const std::optional<QxStr> made = ZkcReadMacId(false, MacIdName::kPlain);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetLength(), 38u);
  EXPECT_TRUE(made->Match("{*-*-*-*-*}"));
  EXPECT_EQ(*made, QxStr(*made).MakeLower());
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kClasses, "QMID"), made);
  EXPECT_EQ(ZkcReadMacId(false, MacIdName::kPlain), made);

  const std::optional<QxStr> renewed = ZkcReadMacId(true, MacIdName::kPlain);
  EXPECT_NE(renewed, made);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kClasses, "QMID"), renewed);
}

TEST_F(MachineId, OneOnlyInTheClassesRootMovesToTheMachine) {
  const QxStr name = "QMID_" + QwGetMachineName();
  // Straight on the root: Wine makes no key of an empty path under an overridden root.
  ASSERT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(kId), sizeof kId),
            ERROR_SUCCESS);
  RegKey::Create(HKEY_LOCAL_MACHINE, kClasses, KEY_WRITE);
  EXPECT_EQ(ZkcReadMachineMacId(false), kId);
  EXPECT_EQ(GetRegString(HKEY_LOCAL_MACHINE, kClasses, name), kId);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kClasses, name), std::nullopt);
}

}  // namespace
