// SubmitIssue through the DLL on a large report, against packing it and sending it with bare
// calls of the cabinet writer and WinHTTP.
#include "cross/util/system/win32.h"

#include <winhttp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/bench.h"
#include "cross/util/archive/archive.h"
#include "cross/util/com/bstr.h"
#include "tests/support/http_server.h"

namespace {

constexpr int kInstances = 10000;
constexpr int kRounds = 3;
constexpr DWORD kChunk = 64 * 1024;

// One PUT of the file, as plainly as WinHTTP allows.
bool PutFile(int port, const wchar_t* path, const QxStr& file) {
  std::ifstream input(file.c_str(), std::ios::binary);
  const std::string body{std::istreambuf_iterator<char>(input), {}};
  const HINTERNET session =
      WinHttpOpen(L"bench", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr, nullptr, 0);
  const HINTERNET connection =
      WinHttpConnect(session, L"127.0.0.1", static_cast<INTERNET_PORT>(port), 0);
  const HINTERNET request =
      WinHttpOpenRequest(connection, L"PUT", path, nullptr, nullptr, nullptr, 0);
  bool done =
      WinHttpSendRequest(request, nullptr, 0, nullptr, 0, static_cast<DWORD>(body.size()), 0);
  for (std::size_t sent = 0; done && sent < body.size();) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(kChunk, body.size() - sent));
    done = WinHttpWriteData(request, body.data() + sent, piece, &written);
    sent += written;
  }
  done = done && WinHttpReceiveResponse(request, nullptr);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return done;
}

}  // namespace

int main() {
  CoInitialize(nullptr);
  const TestHttpServer server;
  CreateDirectoryA(server.Files("issue").c_str(), nullptr);
  const BenchFolder folder;
  WriteReport(folder.Path("issue.xml"), kInstances);

  const double bare = TimeBest(kRounds, [&] {
    if (!QxCabCompressFile(folder.Path("issue.xml"), folder.Path("bare.cab"), true) ||
        !PutFile(server.GetHttpPort(), L"/files/bare.cab", folder.Path("bare.cab"))) {
      std::exit(2);
    }
    DeleteFileA(folder.Path("bare.cab").c_str());
  });

  const BuiltControl control;
  control->SetCurrentServer(QxAnsiToBSTR(server.HttpUrl("/files/")).Get());
  control->SetDataDirectory(QxAnsiToBSTR(folder.Path("")).Get());
  const double submit = TimeBest(kRounds, [&] {
    VARIANT_BOOL sent = VARIANT_FALSE;
    control->SubmitIssue(QxAnsiToBSTR("issue").Get(), nullptr, &sent);
    if (sent != VARIANT_TRUE) std::exit(2);
  });
  std::printf("report of %d instances of %d properties\n", kInstances, kReportProperties);
  return ReportRatio("SubmitIssue / bare packing and WinHTTP PUT", submit / bare, 1.5) ? 0 : 1;
}
