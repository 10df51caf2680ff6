#include "cross/util/keyvalue/macro.h"

#include "tests/support/test.h"

namespace {

TEST(Macro, RewritesBothWays) {
  QxContextMacro macros;
  macros.AddValue("%USERNAME%", "jo");
  macros.AddValue("%DIR%", "C:\\Data");
  const struct {
    const char* text;
    MacroDirection direction;
    const char* result;
  } kCases[] = {
      {"%USERNAME%\\file.txt", MacroDirection::kExpand, "jo\\file.txt"},
      {"%username%;%DIR%", MacroDirection::kExpand, "jo;C:\\Data"},
      {"c:\\data\\x", MacroDirection::kReverse, "%DIR%\\x"},
      {"plain", MacroDirection::kExpand, nullptr},
      {"plain", MacroDirection::kReverse, nullptr},
  };
  for (const auto& [text, direction, result] : kCases) {
    QxStr rewritten = text;
    EXPECT_EQ(macros.ExpandEx(rewritten, direction), result != nullptr) << text;
    EXPECT_EQ(rewritten, result ? result : text);
  }
  QxStr text = "%DIR%";
  EXPECT_FALSE(QxMacro().Expand(text));
}

TEST(Macro, AppliesEntriesInTheOrderOfTheirNames) {
  QxMacro macros;
  macros.AddValue("%A%", "%B%x");
  macros.AddValue("%B%", "%A%y");
  QxStr text = "%A%.%B%";
  EXPECT_TRUE(macros.Expand(text));
  EXPECT_EQ(text, "%A%yx.%A%y");
}

}  // namespace
