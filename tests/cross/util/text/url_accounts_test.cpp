#include "cross/util/text/url_accounts.h"

#include "tests/support/test.h"

namespace {

TEST(UrlAccounts, LeavesEveryUrlsAccountOutOfAText) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"Failed to get Caseloom template [http:\\\\agent:S3cretPw@host:81\\gone\\t.xml] - status "
       "404",
       "Failed to get Caseloom template [http:\\\\host:81\\gone\\t.xml] - status 404"},
      {"to [https://user@host]. next", "to [https://host]. next"},
      {"http://a@b:c@host/", "http://host/"},
      // A password with a blank is still the host part's.
      {"'ftp://me:my pass@host/x'", "'ftp://host/x'"},
      // Each URL of a text, the second inside the first's host part.
      {"http://a:1@one then http://b:2@two/p", "http://one then http://two/p"},
      {"http://host/dir/a@b.txt", "http://host/dir/a@b.txt"},
      {"\\\\host@SSL\\share\\a.txt and C:\\\\me@corp\\a.txt",
       "\\\\host@SSL\\share\\a.txt and "
       "C:\\\\me@corp\\a.txt"},
      {"mailto:me@host, http:/single@host", "mailto:me@host, http:/single@host"},
      {"no account: http://host:80/", "no account: http://host:80/"},
  };
  for (const auto& c : cases) EXPECT_EQ(QwHideUrlAccounts(c.text), c.shown) << c.text;
}

}  // namespace
