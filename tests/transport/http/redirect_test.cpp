#include "transport/http/redirect.h"

#include "tests/support/test.h"

namespace {

TEST(Redirect, FindsWhetherATargetIsTheSameServer) {
  const struct {
    const char* location;
    const char* url;
    bool same_server;
    const char* path;
  } cases[] = {
      {"http://Host:8080/b/c?q=1", "http://Host:8080/b/c?q=1", true, "/b/c?q=1"},
      {"/b/c", "http://host:8080/b/c", true, "/b/c"},
      {"c.xml", "http://host:8080/a/c.xml", true, "/a/c.xml"},
      {"//host:8080", "http://host:8080", true, "/"},
      {"http://user:pw@host:8080/b", "http://user:pw@host:8080/b", true, "/b"},
      // Another port, scheme or host.
      {"http://host/b", "http://host/b", false, "/b"},
      {"https://host:8080/b", "https://host:8080/b", false, "/b"},
      {"http://other:8080/b", "http://other:8080/b", false, "/b"},
      {"http://host:8080@other:8080/b", "http://host:8080@other:8080/b", false, "/b"},
  };
  for (const auto& c : cases) {
    const std::optional<RedirectTarget> target =
        QxResolveRedirect({"http:", "host:8080", 0, "/a/t.xml?x=/y"}, c.location);
    ASSERT_TRUE(target) << c.location;
    EXPECT_EQ(target->url, c.url) << c.location;
    EXPECT_EQ(target->same_server, c.same_server) << c.location;
    EXPECT_EQ(target->path, c.path) << c.location;
  }
  // A port that is the scheme's own is the same port.
  EXPECT_TRUE(QxResolveRedirect({"https:", "host", 443, "/"}, "https://HOST:443/x")->same_server);
  EXPECT_FALSE(QxResolveRedirect({"http:", "host", 0, "/"}, "http://host:8080/x")->same_server);
  EXPECT_FALSE(QxResolveRedirect({"http:", "host", 0, "/"}, ""));
}

}  // namespace
