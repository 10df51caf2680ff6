// Accounts stay with their host through the registered DLL: a URL's password and a stored
// account reach no other server, no trace line and no error text.
#include <algorithm>

#include "cross/util/base/bytes.h"
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/config/user_identity.h"
#include "tests/e2e/registered_dll.h"
#include "tests/e2e/submit_script.h"
#include "tests/support/debug_output.h"
#include "tests/support/http_server.h"
#include "tests/support/stored_secrets.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "transport/credentials/account_store.h"

namespace {

using testing::HasSubstr;
using testing::Not;

class Accounts : public testing::Test {
 protected:
  const TestHttpServer server_;
  const RegisteredDll dll_;
  const TestFolder folder_;
};

// The URL's user is this machine's address, so that even a connection to the wrong host stays on
// loopback.
TEST_F(Accounts, APasswordInAUrlIsInNoTraceLineAndNoErrorText) {
  const DebugOutputCapture trace;
  const SubmitRun run = RunSubmit(
      folder_,
      QxStr::Format("http://127.0.0.1:url-secret@%s/status/500/", server_.HttpHost().c_str()));
  EXPECT_EQ(run.outcome, "False 500");
  EXPECT_THAT(run.failure, HasSubstr("127.0.0.1"));
  EXPECT_THAT(run.failure, Not(HasSubstr("url-secret")));
  // The transport's own reports are traced by default, with the host they talked to.
  EXPECT_THAT(trace.GetText(), HasSubstr("server '" + std::string(server_.HttpHost()) + "'"));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr("url-secret")));
}

TEST_F(Accounts, ATemplateUrlsPasswordIsInNoErrorTextAndNoTraceLine) {
  const DebugOutputCapture trace;
  const ChildResult run =
      RunScript("tests\\e2e\\scripts\\make_issue.vbs",
                QxStr::Format("\"http://127.0.0.1:url-secret@%s/status/404/t.xml\" \"%s\"",
                              server_.HttpHost().c_str(),
                              folder_.Path().Slice(0, folder_.Path().GetLength() - 1).c_str()));
  EXPECT_NE(run.exit_code, 0u) << run.output;
  EXPECT_THAT(run.output, HasSubstr("template [http:\\\\" + std::string(server_.HttpHost()) +
                                    "\\status\\404\\t.xml] - status 404"));
  EXPECT_THAT(run.output, Not(HasSubstr("url-secret")));
  EXPECT_THAT(trace.GetText(), HasSubstr("status\\404"));
  EXPECT_THAT(trace.GetText(), Not(HasSubstr("url-secret")));
}

// The template of a new report comes from a server for which the agent stores an account: a
// redirect to the same server is followed, one to another is not, and says where it pointed.
TEST_F(Accounts, ARedirectIsFollowedWithTheStoredAccountToItsOwnServerAlone) {
  QxStr user;
  QwGetUserName(user);
  const QxStr agent =
      QxStr(kProviderListKey) + kDefaultProviderId + "\\users\\" + user + "\\" + kAccountsSection;
  SetRegData(HKEY_CURRENT_USER, agent + "\\" + kAccountsSubkey, "http:\\\\" + server_.HttpHost(),
             REG_BINARY,
             AsText(EncipherAsTheAgent(std::string(kServerUser) + "\n" + kServerPassword)));
  WriteFileBytes(server_.Files("template.xml"), ReadFileBytes(SourcePath("examples\\default.xml")));
  const auto make_issue = [&](const QxStr& path) {
    return RunScript(
        "tests\\e2e\\scripts\\make_issue.vbs",
        QxStr::Format("\"%s\" \"%s\"", server_.HttpUrl(path).c_str(),
                      folder_.Path().Slice(0, folder_.Path().GetLength() - 1).c_str()));
  };
  const QxStr elsewhere =
      QxStr::Format("http://127.0.0.1:%d/auth/template.xml", server_.GetOtherHttpPort());
  const ChildResult redirected =
      make_issue(QxStr::Format("redirect/%d/auth/template.xml", server_.GetOtherHttpPort()));
  const std::vector<RecordedRequest> after_redirect = server_.Requests();
  const ChildResult moved = make_issue("moved/files/template.xml");
  const ChildResult same =
      make_issue(QxStr::Format("redirect/%d/files/template.xml", server_.GetHttpPort()));
  DeleteRegTree(HKEY_CURRENT_USER, agent);

  EXPECT_NE(redirected.exit_code, 0u) << redirected.output;
  EXPECT_THAT(redirected.output,
              HasSubstr("- status 307, redirected to [" + std::string(elsewhere) + "]"));
  for (const RecordedRequest& request : after_redirect) {
    EXPECT_NE(request.port, server_.GetOtherHttpPort()) << request.method << request.path;
  }
  EXPECT_EQ(moved.exit_code, 0u) << moved.output;
  EXPECT_EQ(same.exit_code, 0u) << same.output;
  // That the server's own challenge is still answered with the account is shown by the transport's
  // tests: under Wine a template's first fetch goes out through HttpSendRequestExA, whose
  // challenges Wine does not answer.
}

}  // namespace
