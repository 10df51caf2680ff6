#include "cross/util/base/win32.h"

#include <psapi.h>

#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/trace_capture.h"
#include "tests/transport/http/http_fixture.h"
#include "transport/http/http_object.h"

namespace {

constexpr DWORD kSampleInterval = 5;

using testing::HasSubstr;

std::size_t Commit() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.PagefileUsage;
}

// Wine keeps no true peak, so a thread samples the commit while the work runs.
std::size_t PeakCommitDuring(const std::function<void()>& work) {
  std::atomic<bool> done = false;
  std::size_t peak = Commit();
  std::thread sampler([&] {
    while (!done) {
      peak = std::max(peak, Commit());
      Sleep(kSampleInterval);
    }
  });
  work();
  done = true;
  sampler.join();
  return std::max(peak, Commit());
}

std::vector<std::string> Methods(const std::vector<RecordedRequest>& requests) {
  std::vector<std::string> methods;
  for (const RecordedRequest& request : requests) methods.push_back(request.method);
  return methods;
}

TEST_F(HttpTest, ADownloadReplacesTheLocalFileAndDatesIt) {
  WriteFileBytes(Server().Files("fetched.txt"), "new content");
  const QxStr local = folder_.Write("fetched.txt", "old");
  QxHttpObject object(Server().HttpUrl("files/fetched.txt"));
  ASSERT_TRUE(object.GetLocalFile(local));
  EXPECT_EQ(ReadFileBytes(local), "new content");
  EXPECT_EQ(object.GetReceivedBytes(), 11u);

  // Written after the server's copy, so it is current.
  Server().ClearRequests();
  EXPECT_EQ(object.GetFileIfNewer(local), Fetch::kUpToDate);
  EXPECT_EQ(Methods(Server().Requests()), std::vector<std::string>{"HEAD"});

  const QxStr missing = folder_.Path("missing.txt");
  EXPECT_EQ(object.GetFileIfNewer(missing), Fetch::kCopied);
  EXPECT_EQ(ReadFileBytes(missing), "new content");
  WIN32_FILE_ATTRIBUTE_DATA server{};
  WIN32_FILE_ATTRIBUTE_DATA copy{};
  ASSERT_TRUE(
      GetFileAttributesExA(Server().Files("fetched.txt").c_str(), GetFileExInfoStandard, &server));
  ASSERT_TRUE(GetFileAttributesExA(missing.c_str(), GetFileExInfoStandard, &copy));
  // The HTTP date has whole seconds.
  const auto seconds = [](const FILETIME& time) {
    return (ULONGLONG{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 10000000;
  };
  EXPECT_EQ(seconds(copy.ftLastWriteTime), seconds(server.ftLastWriteTime));
}

TEST_F(HttpTest, AFailedDownloadLeavesTheLocalFileAsItWas) {
  const struct {
    const char* path;
    const char* destination;
    const char* report;
  } cases[] = {
      {"short/10000", "kept.txt", "Failed to read file"},
      {"status/404", "kept.txt", "Failed with error code 404"},
      {"cut", "kept.txt", "Failed with error code 0"},
      {"files/stored.txt", "no-such-folder\\kept.txt", "Failed to write file"},
  };
  WriteFileBytes(Server().Files("stored.txt"), "stored");
  for (const auto& c : cases) {
    const QxStr local = folder_.Write("kept.txt", "old content");
    const TraceCapture trace;
    QxHttpObject object(Server().HttpUrl(c.path));
    EXPECT_FALSE(object.GetLocalFile(folder_.Path(c.destination))) << c.path;
    EXPECT_EQ(ReadFileBytes(local), "old content") << c.path;
    EXPECT_THAT(trace.GetText(), HasSubstr(c.report)) << c.path;
  }
}

// An answer without end stops at the bound, and one that announces more is not read at all.
TEST_F(HttpTest, AnAnswerPastTheBoundIsNotKept) {
  const QxStr too_large = QxStr::Format("short/%lu/10", kMaxFetchBytes + 1);
  for (const QxStr& path : {QxStr("endless"), too_large}) {
    QxClearErrors();
    const QxStr local = folder_.Write("kept.txt", "old content");
    QxHttpObject object(Server().HttpUrl(path));
    EXPECT_FALSE(object.GetLocalFile(local)) << path.c_str();
    EXPECT_EQ(ReadFileBytes(local), "old content") << path.c_str();
    EXPECT_LE(object.GetReceivedBytes(), kMaxFetchBytes) << path.c_str();
    EXPECT_EQ(object.GetFailureText(), "the answer passed the limit of 256 MB") << path.c_str();
    const std::optional<QxErr> error = QxGetLastError();
    ASSERT_TRUE(error) << path.c_str();
    EXPECT_EQ(error->text, "The answer of [" + object.GetLocation() +
                               "] passed the limit of 256 MB and was not kept.");
    EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{IDS_FETCH_TOO_LARGE}) << path.c_str();
    // Nothing of the answer stays in the temporary folder.
    EXPECT_EQ(folder_.List("temp"), std::vector<QxStr>{}) << path.c_str();
  }
}

TEST_F(HttpTest, ALongQueryOrAPostMethodGoesAsAForm) {
  const QxStr query = "q=" + QxStr('x', 1100);
  QxHttpObject long_query(Server().HttpUrl("echo?" + query));
  ASSERT_TRUE(long_query.GetLocalFile(folder_.Path("long.txt")));
  EXPECT_EQ(folder_.Read("long.txt"), query.View());

  QxHttpObject short_query(Server().HttpUrl("echo?a=1"));
  ASSERT_TRUE(short_query.GetFile(folder_.Path("short.txt"), "post"));
  EXPECT_EQ(folder_.Read("short.txt"), "a=1");
  EXPECT_EQ(Methods(Server().Requests()), (std::vector<std::string>{"POST", "POST"}));

  const QxStr local = folder_.Write("kept.txt", "old content");
  QxHttpObject cut(Server().HttpUrl("short/5000?" + query));
  EXPECT_FALSE(cut.GetLocalFile(local));
  EXPECT_EQ(ReadFileBytes(local), "old content");
}

TEST_F(HttpTest, ExistsAndDelete) {
  WriteFileBytes(Server().Files("doomed.txt"), "x");
  QxHttpObject object(Server().HttpUrl("files/doomed.txt"));
  EXPECT_TRUE(object.Exists());
  EXPECT_TRUE(object.Delete());
  EXPECT_FALSE(object.Exists());
  EXPECT_EQ(object.GetStatusCode(), 404u);
  EXPECT_FALSE(object.Delete());
}

TEST_F(HttpTest, UploadsGoThroughWinHttpOnceWhenTheyAreAccepted) {
  const QxStr source = folder_.Write("report.cab", std::string(70000, 'r'));
  const struct {
    const char* path;
    bool put;
    DWORD status;
  } cases[] = {
      {"files/put.cab", true, 201},
      {"files/post.cab", false, 200},
      {"nocontent", false, 204},
  };
  for (const auto& c : cases) {
    Server().ClearRequests();
    QxHttpObject object(Server().HttpUrl(c.path));
    EXPECT_TRUE(c.put ? object.PutLocalFile(source) : object.PostLocalFile(source)) << c.path;
    EXPECT_EQ(object.GetStatusCode(), c.status) << c.path;
    const std::vector<RecordedRequest> requests = Server().Requests();
    ASSERT_EQ(requests.size(), 1u) << c.path;
    EXPECT_EQ(requests[0].body_length, 70000) << c.path;
  }
  EXPECT_EQ(ReadFileBytes(Server().Files("put.cab")), std::string(70000, 'r'));
}

TEST_F(HttpTest, ARefusedUploadIsSentAgainThroughWinInetAndFails) {
  const QxStr source = folder_.Write("report.cab", "report");
  QxHttpObject refused(Server().HttpUrl("refuse/POST/a.cab"));
  refused.KeepResponse();
  EXPECT_FALSE(refused.PostLocalFile(source));
  EXPECT_EQ(refused.GetStatusCode(), 405u);
  EXPECT_EQ(refused.GetResponseText(), "method refused");
  EXPECT_EQ(Methods(Server().Requests()), (std::vector<std::string>{"POST", "POST"}));

  // A PUT into a missing folder tries once more after making the folder.
  Server().ClearRequests();
  QxHttpObject missing(Server().HttpUrl("files/no-folder/a.cab"));
  EXPECT_FALSE(missing.PutLocalFile(source));
  EXPECT_EQ(missing.GetStatusCode(), 409u);
  EXPECT_EQ(Methods(Server().Requests()), (std::vector<std::string>{"PUT", "PUT", "PUT"}));

  const TraceCapture trace;
  QxHttpObject object(Server().HttpUrl("files/a.cab"));
  EXPECT_FALSE(object.UploadFile(source, "put"));
  EXPECT_THAT(trace.GetText(), HasSubstr("Invalid method 'put'"));
}

// A redirect is an upload's answer on either road, and says where it pointed; the file goes
// nowhere else, and no GET of the other place passes for the upload.
TEST_F(HttpTest, ARedirectedUploadFailsWithWhereItWasSent) {
  WriteFileBytes(Server().Files("welcome.html"), "welcome page");
  const QxStr source = folder_.Write("report.cab", "report");
  const QxStr welcome = Server().HttpUrl("files/welcome.html");
  const struct {
    const char* path;
    std::vector<int> statuses;
  } cases[] = {
      {"landing/a.cab", {302}},
      {"nowinhttp/landing/a.cab", {403, 302}},
  };
  for (const auto& c : cases) {
    for (const char* method : {"PUT", "POST"}) {
      Server().ClearRequests();
      QxClearErrors();
      QxHttpObject object(Server().HttpUrl(c.path));
      object.KeepResponse();
      EXPECT_FALSE(object.UploadFile(source, method)) << c.path << method;
      EXPECT_EQ(object.GetStatusCode(), 302u) << c.path << method;
      EXPECT_EQ(object.GetResponseText(), "see the welcome page") << c.path << method;
      std::vector<int> statuses;
      for (const RecordedRequest& request : Server().Requests()) {
        EXPECT_EQ(request.method, method) << c.path;
        statuses.push_back(request.status);
      }
      EXPECT_EQ(statuses, c.statuses) << c.path << method;
      const std::optional<QxErr> note = QxGetLastError();
      ASSERT_TRUE(note) << c.path << method;
      EXPECT_EQ(note->text, "The server redirected the upload to [" + welcome + "].");
    }
  }
  EXPECT_EQ(ReadFileBytes(Server().Files("welcome.html")), "welcome page");
}

TEST_F(HttpTest, AnUploadThatReachesNoServerRecordsWhyItFailed) {
  const QxStr source = folder_.Write("report.cab", "report");
  for (const char* method : {"PUT", "POST"}) {
    QxClearErrors();
    QxHttpObject unreachable("http://127.0.0.1:9/a.cab");
    EXPECT_FALSE(unreachable.UploadFile(source, method));
    ASSERT_GT(QxGetErrorCount(), 0u) << method;
    for (const QxErr& error : QxGetThreadErrors()) {
      EXPECT_GE(error.code, static_cast<DWORD>(INTERNET_ERROR_BASE))
          << method << error.text.c_str();
    }
  }
}

// The streaming route is checked through the table: WinInet's own answer to a challenge on it is
// not dependable.
struct ScriptedUpload {
  static inline std::vector<DWORD> statuses;
  static inline std::size_t next = 0;
  static inline std::vector<DWORD> bodies;
  // The bodies whose writes fail, as when the server answers before it has read them.
  static inline std::size_t refused_bodies = 0;
  // The ends of request that ask for the request again.
  static inline std::size_t forced_retries = 0;
  static inline QxStr user;

  static BOOL WINAPI SendEx(HINTERNET, INTERNET_BUFFERSA* in, INTERNET_BUFFERSA*, DWORD,
                            DWORD_PTR) {
    if (in) bodies.push_back(0);
    return TRUE;
  }
  static BOOL WINAPI Write(HINTERNET, const void*, DWORD size, DWORD* written) {
    if (bodies.size() <= refused_bodies)
      return SetLastError(ERROR_INTERNET_CONNECTION_RESET), FALSE;
    bodies.back() += size;
    *written = size;
    return TRUE;
  }
  static BOOL WINAPI End(HINTERNET, INTERNET_BUFFERSA*, DWORD, DWORD_PTR) {
    if (forced_retries > 0) {
      --forced_retries;
      return SetLastError(ERROR_INTERNET_FORCE_RETRY), FALSE;
    }
    ++next;
    return TRUE;
  }
  static BOOL WINAPI Query(HINTERNET, DWORD, void* buffer, DWORD* size, DWORD*) {
    if (*size < sizeof(DWORD) || next == 0) return FALSE;
    *static_cast<DWORD*>(buffer) = statuses[std::min(next, statuses.size()) - 1];
    return TRUE;
  }
  static BOOL WINAPI SetOption(HINTERNET, DWORD option, void* value, DWORD) {
    if (option == INTERNET_OPTION_USERNAME) user = static_cast<const char*>(value);
    return TRUE;
  }
};

TEST_F(HttpTest, TheStreamingUploadRetriesWithCredentialsOnce) {
  const QxStr source = folder_.Write("report.cab", std::string(3000, 'c'));
  sources_.AddAccount(HttpAccountKey(), kServerUser, kServerPassword);
  const DWORD reset = ERROR_INTERNET_CONNECTION_RESET;
  const struct {
    std::vector<DWORD> statuses;
    std::size_t refused_bodies;
    std::size_t forced_retries;
    bool succeeds;
    DWORD status;
    std::vector<DWORD> bodies;
    // On the thread's list afterwards: only what the attempt that decided recorded.
    std::vector<DWORD> errors;
  } cases[] = {
      {{401, 201}, 0, 0, true, 201, {3000, 3000}, {}},
      {{401, 201}, 1, 0, true, 201, {0, 3000}, {}},
      {{201}, 1, 1, true, 201, {0, 3000}, {}},
      {{401, 401}, 0, 0, false, 401, {3000, 3000}, {}},
      {{200}, 1, 0, false, 0, {0}, {reset}},
  };
  for (const auto& c : cases) {
    const SavedHttpCalls saved;
    HttpCalls& calls = QxHttpCalls();
    calls.HttpSendRequestExA = ScriptedUpload::SendEx;
    calls.InternetWriteFile = ScriptedUpload::Write;
    calls.HttpEndRequestA = ScriptedUpload::End;
    calls.HttpQueryInfoA = ScriptedUpload::Query;
    calls.InternetSetOptionA = ScriptedUpload::SetOption;
    ScriptedUpload::statuses = c.statuses;
    ScriptedUpload::next = 0;
    ScriptedUpload::bodies.clear();
    ScriptedUpload::refused_bodies = c.refused_bodies;
    ScriptedUpload::forced_retries = c.forced_retries;
    ScriptedUpload::user = "";
    // WinHTTP is refused by the server first, and the upload goes on to WinInet.
    QxHttpObject object(Server().HttpUrl("auth/report.cab"));
    EXPECT_EQ(object.PostLocalFile(source), c.succeeds);
    EXPECT_EQ(object.GetStatusCode(), c.status);
    EXPECT_EQ(ScriptedUpload::bodies, c.bodies);
    EXPECT_EQ(ScriptedUpload::user, c.statuses[0] == 401 ? kServerUser : "");
    EXPECT_EQ(TakeErrorCodes(), c.errors);
  }
}

TEST_F(HttpTest, LargeFilesAreStreamedBothWays) {
  constexpr std::size_t kSize = 200 * 1024 * 1024;
  constexpr std::size_t kAllowance = 8 * 1024 * 1024;
  const QxStr source = folder_.Path("large.bin");
  {
    const UniqueHandle file(CreateFileA(source.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    size.QuadPart = kSize;
    ASSERT_TRUE(SetFilePointerEx(file.Get(), size, nullptr, FILE_BEGIN) &&
                SetEndOfFile(file.Get()));
  }
  // The first transfer loads what WinInet and WinHTTP need for any size.
  QxHttpObject warm(Server().HttpUrl("files/warm.bin"));
  ASSERT_TRUE(warm.PutLocalFile(folder_.Write("warm.bin", "warm")));
  ASSERT_TRUE(warm.GetLocalFile(folder_.Path("warm-copy.bin")));

  const std::size_t before = Commit();
  ASSERT_GT(before, 0u);
  QxHttpObject up(Server().HttpUrl("files/large.bin"));
  QxHttpObject down(Server().HttpUrl(QxStr::Format("big/%u", static_cast<unsigned>(kSize))));
  // WinHTTP is refused here, and WinInet's streaming route is then scripted.
  QxHttpObject streamed(Server().HttpUrl("auth/large.bin"));
  const SavedHttpCalls saved;
  bool sent = false;
  bool fetched = false;
  bool streamed_sent = false;
  const std::size_t peak = PeakCommitDuring([&] {
    sent = up.PutLocalFile(source);
    fetched = down.GetLocalFile(folder_.Path("large-copy.bin"));
    HttpCalls& calls = QxHttpCalls();
    calls.HttpSendRequestExA = ScriptedUpload::SendEx;
    calls.InternetWriteFile = ScriptedUpload::Write;
    calls.HttpEndRequestA = ScriptedUpload::End;
    calls.HttpQueryInfoA = ScriptedUpload::Query;
    ScriptedUpload::statuses = {201};
    ScriptedUpload::next = 0;
    ScriptedUpload::bodies.clear();
    ScriptedUpload::refused_bodies = 0;
    streamed_sent = streamed.PutLocalFile(source);
  });
  EXPECT_TRUE(sent);
  EXPECT_TRUE(fetched);
  EXPECT_TRUE(streamed_sent);
  EXPECT_EQ(ScriptedUpload::bodies, std::vector<DWORD>{kSize});
  EXPECT_LT(peak > before ? peak - before : 0, kAllowance);
  EXPECT_EQ(down.GetReceivedBytes(), kSize);
}

}  // namespace
