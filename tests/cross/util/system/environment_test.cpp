#include "cross/util/system/environment.h"

#include "tests/support/test.h"

namespace {

TEST(Environment, ReadsAVariableWithinItsLimit) {
  const std::string long_value(5000, 'x');
  SetEnvironmentVariableA("QX_SHORT", "abc");
  SetEnvironmentVariableA("QX_LONG", long_value.c_str());
  EXPECT_EQ(QwReadEnvironment("QX_SHORT"), QxStr("abc"));
  EXPECT_EQ(QwReadEnvironment("QX_SHORT", 4), QxStr("abc"));
  EXPECT_EQ(QwReadEnvironment("QX_SHORT", 3), std::nullopt);
  EXPECT_EQ(QwReadEnvironment("QX_LONG"), QxStr(long_value));
  EXPECT_EQ(QwReadEnvironment("QX_LONG", MAX_PATH), std::nullopt);
  EXPECT_EQ(QwReadEnvironment("QX_UNSET"), std::nullopt);
  SetEnvironmentVariableA("QX_SHORT", nullptr);
  SetEnvironmentVariableA("QX_LONG", nullptr);
}

}  // namespace
