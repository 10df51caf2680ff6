#include "transport/winhttp/winhttp_helper.h"

#include "tests/support/test.h"

namespace {

TEST(WinHttpHelper, SplitsTheUrlIntoHostPortAndObjectName) {
  ASSERT_TRUE(QxWinHttpHelper::IsAvailable());
  const struct {
    const char* url;
    bool secure;
    WORD port;
    const wchar_t* object_name;
  } cases[] = {
      {"https://127.0.0.1/a/b.cab", true, 443, L"/a/b.cab"},
      {"http://127.0.0.1:8080/a/b.cab", false, 8080, L"/a/b.cab"},
      {"http:\\\\127.0.0.1\\a\\b.cab", false, 80, L"/a/b.cab"},
      {"http://127.0.0.1/post.cgi?id=7&x=/y", false, 80, L"/post.cgi?id=7&x=/y"},
  };
  for (const auto& c : cases) {
    QxWinHttpHelper helper;
    ASSERT_TRUE(helper.CrackUrl(c.url)) << c.url;
    EXPECT_EQ(helper.IsSecure(), c.secure) << c.url;
    EXPECT_EQ(helper.GetHost(), L"127.0.0.1") << c.url;
    EXPECT_EQ(helper.GetPort(), c.port) << c.url;
    EXPECT_EQ(helper.GetObjectName(), c.object_name) << c.url;
  }
}

TEST(WinHttpHelper, WithoutARequestThereIsNothingToRead) {
  QxWinHttpHelper helper;
  QxStr text = "stale";
  EXPECT_EQ(helper.ReadResponse(text), -1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(helper.GetStatusCode(), -1);
  // Nothing listens on port 9 of this machine.
  const DWORD error = helper.SendFile("PUT", "C:\\windows\\win.ini", "http://127.0.0.1:9/a");
  EXPECT_NE(error, 0u);
  EXPECT_EQ(helper.Close(), 0u);
}

}  // namespace
