// What the HTTP location tests share: one server for the program, a folder, a context whose
// temporary root is in that folder, and stand-ins for the agent's settings.
#pragma once

#include "cross/util/diagnostics/error_list.h"
#include "tests/support/http_server.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/transport_sources.h"
#include "transport/http/http_calls.h"
#include "transport/http/http_object.h"
#include "transport/http/http_transport.h"

inline const TestHttpServer& Server() {
  static const TestHttpServer server;
  return server;
}

class HttpTest : public testing::Test {
 protected:
  void SetUp() override {
    QxInitHttpTransport();
    Server().ClearRequests();
  }
  void TearDown() override { QxClearErrors(); }

  // The account keys of the server's HTTP and HTTPS sides.
  QxStr HttpAccountKey() const { return "http:\\\\" + Server().HttpHost(); }
  QxStr HttpsAccountKey() const {
    return QxStr::Format("https:\\\\127.0.0.1:%d", Server().GetHttpsPort());
  }

  const TestFolder folder_;
  const TestContext context_{{"TempRoot", folder_.Path("temp\\")}};
  TestTransportSources sources_;
};

// Restores the table of entry points, of which a test may replace some.
class SavedHttpCalls {
 public:
  SavedHttpCalls() : saved_(QxHttpCalls()) {}
  SavedHttpCalls(const SavedHttpCalls&) = delete;
  ~SavedHttpCalls() { QxHttpCalls() = saved_; }

 private:
  const HttpCalls saved_;
};
