#include "transport/https/https_object.h"

#include <thread>

#include "tests/support/trace_capture.h"
#include "tests/transport/http/http_fixture.h"
#include "transport/https/request_flags.h"

namespace {

using testing::HasSubstr;

TEST_F(HttpTest, HttpsFetchesAndSendsWithATrustedCertificate) {
  WriteFileBytes(Server().Files("secure.txt"), "secure content");
  QxHttpsObject object(Server().HttpsUrl("files/secure.txt"));
  const TraceCapture trace;
  ASSERT_TRUE(object.GetLocalFile(folder_.Path("secure.txt"))) << trace.GetText();
  EXPECT_EQ(folder_.Read("secure.txt"), "secure content");

  const QxStr source = folder_.Write("report.cab", "report");
  QxHttpsObject upload(Server().HttpsUrl("files/report.cab"));
  EXPECT_TRUE(upload.PutLocalFile(source));
  EXPECT_EQ(upload.GetStatusCode(), 201u);
  EXPECT_EQ(ReadFileBytes(Server().Files("report.cab")), "report");
}

TEST_F(HttpTest, HttpsRefusesAnUntrustedCertificate) {
  WriteFileBytes(Server().Files("secure.txt"), "secure content");
  const QxStr local = folder_.Write("kept.txt", "old");
  QxHttpsObject object(Server().UntrustedUrl("files/secure.txt"));
  EXPECT_FALSE(object.GetLocalFile(local));
  EXPECT_EQ(object.GetStatusCode(), 0u);
  EXPECT_EQ(ReadFileBytes(local), "old");

  const QxStr source = folder_.Write("report.cab", "report");
  QxHttpsObject upload(Server().UntrustedUrl("files/untrusted.cab"));
  EXPECT_FALSE(upload.PutLocalFile(source));
  EXPECT_FALSE(GetFileAttributesA(Server().Files("untrusted.cab").c_str()) !=
               INVALID_FILE_ATTRIBUTES);
}

TEST_F(HttpTest, HttpsRequestsTakeTheCallingThreadsFlags) {
  const QxHttpsObject object(Server().HttpsUrl("files/a"));
  DWORD flags = 0;
  std::thread([&] { flags = object.GetRequestFlags(); }).join();
  EXPECT_EQ(flags, kDefaultHttpsRequestFlags);
  EXPECT_EQ(kDefaultHttpsRequestFlags, 0x84800000u);
  std::thread([&] {
    QxSetHttpsCacheWrite(true);
    flags = object.GetRequestFlags();
  }).join();
  EXPECT_EQ(flags, 0x80800000u);
  EXPECT_EQ(QxHttpObject(Server().HttpUrl("files/a")).GetRequestFlags(), 0x84400000u);
}

}  // namespace
