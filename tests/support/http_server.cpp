#include "tests/support/http_server.h"

#include "cross/util/base/win32.h"

#include <wincrypt.h>

#include <sstream>

#include "cross/util/base/dynamic_library.h"
#include "tests/support/test.h"
#include "tests/support/unix_command.h"

namespace {

constexpr DWORD kPollInterval = 50;
constexpr DWORD kStartTimeout = 60000;
constexpr DWORD kStopTimeout = 5000;
// The server ends itself after this, should the test never stop it.
constexpr int kLifetimeSeconds = 600;

void Trust(const std::string& certificate) {
  const DynamicLibrary crypt32 = DynamicLibrary::LoadSystem("crypt32.dll");
  const auto open = crypt32.Find<decltype(CertOpenSystemStoreA)>("CertOpenSystemStoreA");
  const auto add =
      crypt32.Find<decltype(CertAddEncodedCertificateToStore)>("CertAddEncodedCertificateToStore");
  const auto close = crypt32.Find<decltype(CertCloseStore)>("CertCloseStore");
  ASSERT_TRUE(open && add && close);
  const HCERTSTORE store = open(0, "ROOT");
  ASSERT_TRUE(store);
  EXPECT_TRUE(add(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(certificate.data()),
                  static_cast<DWORD>(certificate.size()), CERT_STORE_ADD_REPLACE_EXISTING,
                  nullptr));
  close(store, 0);
}

}  // namespace

TestHttpServer::TestHttpServer() {
  const std::string script = UnixPath(SourcePath("tests\\support\\http_server.py"));
  std::string line = "/bin/sh -c \"exec python3 '" + script + "' --folder '" +
                     UnixPath(folder_.Path()) + "' --lifetime " + std::to_string(kLifetimeSeconds) +
                     " >/dev/null 2>&1 </dev/null\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    ADD_FAILURE() << "the test server did not start";
    return;
  }
  if (process.hProcess) CloseHandle(process.hProcess);
  if (process.hThread) CloseHandle(process.hThread);
  for (DWORD waited = 0; waited < kStartTimeout; waited += kPollInterval) {
    std::istringstream ports(folder_.Read("ports"));
    if (ports >> ports_[0] >> ports_[1] >> ports_[2] >> ports_[3]) {
      Trust(folder_.Read("trusted.der"));
      return;
    }
    Sleep(kPollInterval);
  }
  ADD_FAILURE() << "the test server did not come up";
}

TestHttpServer::~TestHttpServer() {
  folder_.Write("stop", "");
  // The folder goes with the test, so the server is given time to see the sign and leave first.
  for (DWORD waited = 0; waited < kStopTimeout && folder_.Has("ports"); waited += kPollInterval) {
    Sleep(kPollInterval);
  }
}

QxStr TestHttpServer::HttpUrl(const QxStr& path) const {
  return QxStr::Format("http://127.0.0.1:%d/%s", GetHttpPort(), path.c_str());
}

QxStr TestHttpServer::HttpsUrl(const QxStr& path) const {
  return QxStr::Format("https://127.0.0.1:%d/%s", GetHttpsPort(), path.c_str());
}

QxStr TestHttpServer::UntrustedUrl(const QxStr& path) const {
  return QxStr::Format("https://127.0.0.1:%d/%s", GetUntrustedPort(), path.c_str());
}

QxStr TestHttpServer::HttpHost() const { return QxStr::Format("127.0.0.1:%d", GetHttpPort()); }

std::vector<RecordedRequest> TestHttpServer::Requests() const {
  std::vector<RecordedRequest> requests;
  std::istringstream log(folder_.Read("requests.log"));
  std::string line;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    RecordedRequest request;
    std::string status, length, proxy, port;
    std::getline(fields, request.method, '\t');
    std::getline(fields, request.path, '\t');
    std::getline(fields, status, '\t');
    std::getline(fields, length, '\t');
    std::getline(fields, proxy, '\t');
    std::getline(fields, request.user, '\t');
    std::getline(fields, request.proxy_user, '\t');
    std::getline(fields, request.version, '\t');
    std::getline(fields, port, '\t');
    request.status = std::atoi(status.c_str());
    request.body_length = std::atoll(length.c_str());
    request.through_proxy = proxy == "1";
    request.port = std::atoi(port.c_str());
    requests.push_back(request);
  }
  return requests;
}

void TestHttpServer::ClearRequests() const { folder_.Write("requests.log", ""); }
