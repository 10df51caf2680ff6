// A real web server for the transport tests: HTTP, HTTPS with a certificate that this process
// trusts, HTTPS with one that it does not, and HTTP on another port, all on 127.0.0.1. Each side
// behaves alike, by the first part of the path:
//   /files/NAME       GET, HEAD, PUT, POST and DELETE of a file in Files()
//   /auth/NAME        the same, once the credentials kServerUser and kServerPassword are given
//   /refuse/METHOD/NAME  405 for that method, else as /files/NAME
//   /status/CODE      that status for every method
//   /redirect/PORT/REST  307 to http://127.0.0.1:PORT/REST
//   /moved/REST       302 to /REST
//   /landing/REST     302 to /files/welcome.html
//   /nowinhttp/REST   403 to WinHTTP, else as /REST
//   /short/SIZE[/SENT]  announces SIZE bytes and sends half of them, or SENT
//   /big/SIZE         SIZE bytes
//   /endless          a 200 without a length whose body goes on for a gigabyte
//   /echo             a POST's body as the answer
//   /nocontent        204
//   /cut              the connection closed without an answer
// A request for an absolute URL is a proxy request, which needs kProxyUser and kProxyPassword.
#pragma once

#include <string>
#include <vector>

#include "cross/util/text/qx_str.h"
#include "tests/support/test_folder.h"

inline constexpr char kServerUser[] = "agent";
inline constexpr char kServerPassword[] = "s3cret";
inline constexpr char kProxyUser[] = "relay";
inline constexpr char kProxyPassword[] = "p4ss";

struct RecordedRequest {
  std::string method;
  std::string path;
  int status = 0;
  long long body_length = 0;
  bool through_proxy = false;
  std::string user;        // "-" when no credentials came
  std::string proxy_user;  // likewise
  std::string version;
  int port = 0;  // of the side that answered
};

class TestHttpServer {
 public:
  // Fails the test when the server does not come up. Its certificate goes into the user's Root
  // store of the test's Windows installation, so make it before a TestRegistry, which would take
  // the certificate away with its own user keys.
  TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  ~TestHttpServer();

  int GetHttpPort() const { return ports_[0]; }
  int GetHttpsPort() const { return ports_[1]; }
  int GetUntrustedPort() const { return ports_[2]; }
  // The second HTTP side: another server to the client, by its port.
  int GetOtherHttpPort() const { return ports_[3]; }

  QxStr HttpUrl(const QxStr& path) const;
  QxStr HttpsUrl(const QxStr& path) const;
  QxStr UntrustedUrl(const QxStr& path) const;
  // "127.0.0.1:PORT" of the HTTP side.
  QxStr HttpHost() const;

  // The folder behind /files/.
  QxStr Files(const QxStr& name = {}) const { return folder_.Path("files\\" + name); }
  std::vector<RecordedRequest> Requests() const;
  // Forgets what was recorded so far.
  void ClearRequests() const;

 private:
  TestFolder folder_;
  int ports_[4] = {};
};
