// SubmitIssue through the DLL on a large report, against packing it and sending it with bare
// calls of the cabinet writer and WinHTTP.
#include "cross/util/base/win32.h"

#include <winhttp.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "bench/bench.h"
#include "cross/util/archive/archive.h"
#include "cross/util/com/bstr.h"
#include "cross/util/location/unc_object.h"
#include "tests/support/http_server.h"
#include "transport/http/http_transport.h"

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

constexpr std::size_t kLargeFile = 200u << 20;
constexpr std::size_t kMegabyte = 1u << 20;

// In a process of its own, so that the peak belongs to the transfer alone: the growth of the
// peak, in bytes, while the DLL sends a file as it is, or a location object fetches one.
int MeasureTransfer(const std::string& mode, const QxStr& url, const QxStr& file) {
  const BuiltControl control;
  QxInitHttpTransport();
  // A first small transfer loads the libraries that every transfer needs, which are no cost of
  // the large one.
  const QxStr small = file + ".small.cab";
  std::ofstream(small.c_str(), std::ios::binary) << "warm";
  VARIANT_BOOL warmed = VARIANT_FALSE;
  control->SubmitIssueEx(QxAnsiToBSTR(small).Get(), QxAnsiToBSTR(url).Get(), &warmed);
  DeleteFileA(small.c_str());
  const std::size_t before = PeakMemory();
  if (mode == "send") {
    VARIANT_BOOL sent = VARIANT_FALSE;
    control->SubmitIssueEx(QxAnsiToBSTR(file).Get(), QxAnsiToBSTR(url).Get(), &sent);
    if (sent != VARIANT_TRUE) return 2;
  } else if (!QxUncObjectPtr(url)->GetLocalFile(file)) {
    return 2;
  }
  std::printf("%zu\n", PeakMemory() - before);
  return 0;
}

std::optional<std::size_t> RunTransferChild(const char* mode, const QxStr& url, const QxStr& file) {
  QxStr program;
  program.ReleaseBuffer(GetModuleFileNameA(nullptr, program.GetBuffer(MAX_PATH), MAX_PATH));
  // The shell takes off one pair of quotation marks around the whole line.
  const QxStr command = QxStr::Format("\"\"%s\" %s \"%s\" \"%s\"\"", program.c_str(), mode,
                                      url.c_str(), file.c_str());
  FILE* child = _popen(command.c_str(), "r");
  if (!child) return std::nullopt;
  std::size_t growth = 0;
  const bool read = std::fscanf(child, "%zu", &growth) == 1;
  return _pclose(child) == 0 && read ? std::optional(growth) : std::nullopt;
}

bool ReportTransfer(const char* name, std::optional<std::size_t> growth) {
  if (!growth) {
    std::printf("%s: could not be measured\n", name);
    return false;
  }
  return ReportRatio(name, double(*growth) / double(kMegabyte), 8);
}

}  // namespace

int main(int argc, char** argv) {
  CoInitialize(nullptr);
  if (argc == 4) return MeasureTransfer(argv[1], argv[2], argv[3]);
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
  bool holds = ReportRatio("SubmitIssue / bare packing and WinHTTP PUT", submit / bare, 1.5);

  // A cabinet goes as it is, so this sends the file itself.
  const QxStr large = folder.Path("large.cab");
  std::ofstream(large.c_str(), std::ios::binary).seekp(kLargeFile - 1).put('\0');
  holds &= ReportTransfer("peak memory added by sending 200 MB, in MB",
                          RunTransferChild("send", server.HttpUrl("/files/"), large));
  holds &=
      ReportTransfer("peak memory added by fetching 200 MB, in MB",
                     RunTransferChild("fetch", server.HttpUrl(QxStr::Format("big/%zu", kLargeFile)),
                                      folder.Path("fetched.bin")));
  return holds ? 0 : 1;
}
