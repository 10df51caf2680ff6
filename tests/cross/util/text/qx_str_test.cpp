/*
 * Checks a string class whose copies share one buffer until either changes: its edits,
 * self-assignment, formatting, slicing and ordering. The sharing test compares buffer addresses,
 * so it depends on c_str() not making a copy.
 */
#include "cross/util/text/qx_str.h"

#include "tests/support/test.h"

namespace {

TEST(QxStr, CopiesShareUntilOneChanges) {
  using Change = void (*)(QxStr&);
  // Outer blanks, a slash and letters of both cases give every change below something to alter.
  const QxStr original = " a/B ";
  for (const Change change : std::initializer_list<Change>{
           [](QxStr& s) { s.Replace('/', '\\'); }, [](QxStr& s) { s.Trim(); },
           [](QxStr& s) { s.MakeUpper(); }, [](QxStr& s) { s.MakeLower(); },
           [](QxStr& s) { s += 'x'; }, [](QxStr& s) { s.GetBuffer(0)[0] = 'x'; },
           [](QxStr& s) { s.ReleaseBuffer(1); }}) {
    QxStr copy = original;
    EXPECT_EQ(copy.c_str(), original.c_str());
    change(copy);
    EXPECT_NE(copy, original);
    EXPECT_EQ(original, " a/B ");
  }
}

TEST(QxStr, TakesPartsOfItself) {
  QxStr text = "abc";
  text += text;
  // The view points into the string's own buffer, which must stay readable until the characters
  // are copied, even if appending needs a larger one.
  text += text.View().substr(1, 2);
  EXPECT_EQ(text, "abcabcbc");
  text.Assign(text.View().substr(2, 3));
  EXPECT_EQ(text, "cab");
}

TEST(QxStr, FormatsTextsOfAnyLength) {
  for (const int length : {0, 259, 260, 261, 5000}) {
    const QxStr text('x', length);
    EXPECT_EQ(QxStr::Format("%s", text.c_str()), text);
  }
}

TEST(QxStr, SlicesOnlyWithinTheText) {
  const QxStr text = "abcd";
  EXPECT_EQ(text.Slice(1, 3), "bc");
  // A range that runs past the end or backwards gives an empty text and isn't shortened to fit.
  EXPECT_EQ(text.Slice(4, 4) + text.Slice(3, 5) + text.Slice(3, 2), "");
}

TEST(QxStr, OrdersByLowerCase) {
  EXPECT_EQ(QxStr("CAF\xC9").CompareNoCase("caf\xE9"), 0);
  // "_" lies between the upper and lower case letters, so folding to upper case would reverse this
  // order.
  EXPECT_LT(QxStr("A_").CompareNoCase("AB"), 0);
  EXPECT_LT(QxStr("a").CompareNoCase("AB"), 0);
  // Bytes compare as unsigned; as a signed char, E9 would be negative and come before "z".
  EXPECT_GT(QxStr("\xE9").Compare("z"), 0);
  EXPECT_EQ(QxStr("\xB5\xDF\xE9").MakeUpper(), "\xB5\xDF\xC9");
}

}  // namespace
