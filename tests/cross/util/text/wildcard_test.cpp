/*
 * Checks wildcard matching with asterisks, question marks and bracketed sets, with and without
 * regard to case. Captures are views into the matched text, one for each asterisk.
 */
#include "cross/util/text/wildcard.h"

#include "tests/support/test.h"

namespace {

TEST(Wildcard, Matches) {
  const struct {
    const char* text;
    // In a set, "!" and "*" are ordinary characters, and a set without its closing bracket doesn't
    // match.
    const char* pattern;
    bool matches;
  } kCases[] = {
      {"abc", "a*", true},  {"abc", "*c", true},    {"abc", "a?", false}, {"", "*", true},
      {"", "?", false},     {"abcbd", "*b?", true}, {"c", "[a-c]", true}, {"d", "[a-c]", false},
      {"a", "[-a]", false}, {"a", "[a-]", true},    {"b", "[a-]", false}, {"!", "[!a]", true},
      {"a", "[a", false},   {"A", "[a-c]", false},  {"*", "[*]", true},   {"a]", "[]a]", false},
  };
  for (const auto& [text, pattern, matches] : kCases) {
    EXPECT_EQ(QxWildcardMatch(text, pattern, Case::kMatch), matches) << text << " ~ " << pattern;
  }
  EXPECT_TRUE(QxStr("A.TXT").MatchNoCase("[a-c].t*"));
  // Letters beyond ASCII follow the code page's case, "\xC9" and "\xE9" being "E" and "e" acute.
  EXPECT_TRUE(QxStr("\xC9T\xC9").MatchNoCase("\xE9t?"));
  EXPECT_FALSE(QxStr("\xC9T\xC9").Match("\xE9t?"));
}

TEST(Wildcard, CapturesTheShortestTexts) {
  std::vector<std::string_view> captures;
  // The first of two adjoining asterisks takes nothing and the second "b-c". The "d" goes to the
  // question mark, which isn't captured.
  ASSERT_TRUE(QxWildcardMatch("a-b-c.d", "*-**.?*", Case::kMatch, &captures));
  EXPECT_THAT(captures, testing::ElementsAre("a", "", "b-c", ""));
}

TEST(Wildcard, SurvivesManyAsterisks) {
  QxStr pattern;
  // With no "b" in the text, a matcher that recursed or retried every asterisk would run out of
  // stack or time.
  for (int i = 0; i < 20000; ++i) pattern += "*a";
  EXPECT_FALSE(QxStr('a', 30000).Match(pattern + "b"));
}

}  // namespace
