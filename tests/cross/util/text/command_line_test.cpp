/*
 * Checks splitting a command line into arguments, joining arguments into a line, and the limits on
 * a split. Joined lines are split again, so the two directions have to agree on quoting. The
 * program name follows simpler rules than the arguments after it.
 */
#include "cross/util/text/command_line.h"

#include "tests/support/test.h"

namespace {

TEST(CommandLine, SplitsByTheQuotingRules) {
  const struct {
    const char* line;
    // Backslashes are special only before a quote: four and a quote give two and open a quoted
    // part, which the line's end closes.
    std::vector<QxStr> arguments;
  } kCases[] = {
      {R"("C:\Program Files\app.exe" a "b c" d\"e f\\"g h")",
       {R"(C:\Program Files\app.exe)", "a", "b c", R"(d"e)", R"(f\g h)"}},
      {R"("C:\dir\"x)", {R"(C:\dir\)", "x"}},
      {"app\t a  \"x\"\"y\" b\\\\c \\\\\\\\\"", {"app", "a", "x\"y", "b\\\\c", "\\\\"}},
      {"", {""}},
  };
  for (const auto& [line, arguments] : kCases) {
    const CommandLineArguments split = QwSplitCommandLine(line);
    EXPECT_EQ(split.arguments, arguments) << line;
    EXPECT_TRUE(split.complete);
  }
  // Each argument counts with its null: 3 for "ab" and 2 for "c".
  EXPECT_EQ(QwSplitCommandLine("ab c").characters, 5u);
}

TEST(CommandLine, AJoinedLineSplitsIntoItsArguments) {
  const struct {
    std::vector<QxStr> arguments;
    // Empty where no line would split back, such as a program name with both a blank and a quote.
    std::optional<QxStr> line;
  } kCases[] = {
      {{"my app.exe", "", R"(a\)", R"(b\"c)", "d\\e"}, R"("my app.exe" "" a\ "b\\\"c" d\e)"},
      {{""}, R"("")"},
      // The program name takes no escapes.
      {{R"(a"b)"}, R"(a"b)"},
      {{R"(a"b c)"}, std::nullopt},
      {{R"("a)"}, std::nullopt},
  };
  for (const auto& [arguments, line] : kCases) {
    EXPECT_EQ(QwJoinCommandLine(arguments), line);
    if (line) {
      EXPECT_EQ(QwSplitCommandLine(*line).arguments, arguments) << line->c_str();
    }
  }
}

TEST(CommandLine, StopsAtItsLimits) {
  const struct {
    std::size_t max_arguments;
    // Zero sets no limit. "w1" and "cde" take 3 + 4 = 7 with their nulls, so 6 cuts the second to
    // "cd", and 8 has room for an empty third.
    std::size_t max_characters;
    std::vector<QxStr> arguments;
    std::size_t characters;
  } kCases[] = {
      {3, 0, {"w1", "cde", ""}, 8},
      {0, 8, {"w1", "cde", ""}, 8},
      {0, 6, {"w1", "cd"}, 6},
      {0, 7, {"w1", "cde"}, 7},
  };
  for (const auto& [max_arguments, max_characters, arguments, characters] : kCases) {
    const CommandLineArguments split =
        QwSplitCommandLine("w1 cde w3", max_arguments, max_characters);
    EXPECT_EQ(split.arguments, arguments) << max_arguments << " " << max_characters;
    EXPECT_EQ(split.characters, characters);
    EXPECT_FALSE(split.complete);
  }
}

}  // namespace
