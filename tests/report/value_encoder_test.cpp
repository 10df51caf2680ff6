#include "report/value_encoder.h"

#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

TEST(ValueEncoder, NamesTheIssueEncoding) {
  constexpr LCID kJapanese = 1041, kEnglish = 1033;
  EXPECT_EQ(IssueEncodingFor(Encoding::kUtf8, kJapanese), "UTF-8");
  EXPECT_EQ(IssueEncodingFor(Encoding::kAnsi, kJapanese), "ISO-2022-JP");
  EXPECT_EQ(IssueEncodingFor(Encoding::kAnsi, kEnglish), "ISO-8859-1");
  EXPECT_EQ(QxGetIssueEncoding(), "UTF-8");
  const TestContext context{{"Encoding", "MB"}};
  EXPECT_EQ(QxGetIssueEncoding(), CharsetOfLocale(GetUserDefaultLCID()));
}

TEST(ValueEncoder, EscapesReservedCharactersAndDropsControls) {
  const struct {
    const char* text;
    const char* encoding;
    const char* encoded;
  } cases[] = {
      {"a<b & \"c\" 'd'>", "ISO-8859-1", "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;"},
      {"bell\a tab\t lf\n cr\r", "iso-8859-2", "bell tab\t lf\n cr\r"},
      {"caf\xE9 <\x01>", "ISO-8859-1", "caf\xE9 &lt;&gt;"},
      {"caf\xE9 <\x01>", "UTF-8", "caf\xE9 &lt;&gt;"},
      {"", "UTF-8", ""},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(EncodeXmlValueAs(test.text, test.encoding), test.encoded) << test.text;
  }
}

}  // namespace
