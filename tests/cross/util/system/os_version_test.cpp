#include "cross/util/system/os_version.h"

#include "tests/support/test.h"

namespace {

struct VersionCase {
  OsVersion version;
  int code;
  int code_with_later;
};

constexpr Platform k9x = Platform::kWin9x;
constexpr Platform kNt = Platform::kNt;

const VersionCase kVersionCases[] = {
    {{k9x, 4, 0}, kOsWin95, kOsWin95},
    {{k9x, 4, 10}, kOsWin98, kOsWin98},
    {{k9x, 4, 89}, kOsWin98, kOsWin98},
    {{k9x, 4, 90}, kOsWinMe, kOsWinMe},
    {{k9x, 5, 0}, kOsUnknown, kOsUnknown},
    {{kNt, 4, 0}, kOsNt4, kOsNt4},
    {{kNt, 5, 0}, kOsWin2000, kOsWin2000},
    {{kNt, 5, 1}, kOsWinXp, kOsWinXp},
    {{kNt, 5, 2, /*wow64=*/true}, kOsWinXp, kOsWinXp},
    {{kNt, 5, 2}, kOsServer2003, kOsServer2003},
    {{kNt, 5, 3}, kOsUnknown, kOsUnknown},
    {{kNt, 6, 0}, kOsVista, kOsVista},
    {{kNt, 6, 1, true}, kOsWin7, kOsWin7},
    {{kNt, 6, 2}, kOsUnknown, kOsLater},
    {{kNt, 10, 0}, kOsUnknown, kOsLater},
    {{Platform::kOther, 6, 1}, kOsUnknown, kOsUnknown},
};

TEST(OsVersion, GivesEachVersionItsCode) {
  for (const VersionCase& test : kVersionCases) {
    SCOPED_TRACE(testing::Message() << test.version.major << "." << test.version.minor);
    EXPECT_EQ(OsVersionCode(test.version, false), test.code);
    EXPECT_EQ(OsVersionCode(test.version, true), test.code_with_later);
  }
}

TEST(OsVersion, CountsLaterVersionsOnlyWhenAsked) {
  EXPECT_TRUE(IsOsVersionCode(kOsLater, kOsWin7, /*or_later=*/true));
  EXPECT_FALSE(IsOsVersionCode(kOsLater, kOsWin7, false));
  EXPECT_TRUE(IsOsVersionCode(kOsVista, kOsWin2000, true));
  EXPECT_FALSE(IsOsVersionCode(kOsWin2000, kOsVista, true));
  EXPECT_FALSE(IsOsVersionCode(kOsUnknown, kOsWin2000, true));
  EXPECT_FALSE(IsOsVersionCode(kOsLastLaterCode + 1, kOsWin2000, true));
}

TEST(OsVersion, FindsSysnativeOnlyWhereItExists) {
  EXPECT_FALSE(HasSysnative({kNt, 5, 2, /*wow64=*/true}));
  EXPECT_TRUE(HasSysnative({kNt, 6, 0, true}));
  EXPECT_TRUE(HasSysnative({kNt, 6, 2, true}));
  EXPECT_FALSE(HasSysnative({kNt, 6, 1, false}));
}

TEST(OsVersion, SeesThisMachine) {
  // The test machine is 64-bit Windows 7, and this program a 32-bit one.
  EXPECT_EQ(QwGetOsVersionCached(), kOsWin7);
  EXPECT_TRUE(QwIsWin7(false));
  EXPECT_TRUE(QwIsWinXP(true));
  EXPECT_FALSE(QwIsVista(false));
  EXPECT_TRUE(QwIsNT());
  EXPECT_FALSE(QwIs9x() || QwIsWin98());
  EXPECT_TRUE(QwIsWow64());
  EXPECT_TRUE(QwHasSysnative());
  EXPECT_THAT(TakeErrorCodes(), testing::IsEmpty());
}

}  // namespace
