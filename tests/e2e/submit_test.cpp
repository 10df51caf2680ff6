// A report sent through the registered DLL to a real web server on this machine.
#include "cross/util/config/context.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/config/settings.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/paths/path.h"
#include "report/issue_file_writer.h"
#include "tests/e2e/registered_dll.h"
#include "tests/e2e/submit_script.h"
#include "tests/support/http_server.h"
#include "tests/support/report_fixture.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"
#include "tests/support/unix_command.h"
#include "transport/proxy/proxy_settings.h"

namespace {

// Python's parser on the report inside a cabinet, with the expectations of check_report.py.
void ExpectCabinet(const TestFolder& folder, const std::string& cabinet, const std::string& id,
                   const std::string& expectations) {
  folder.Write("check.cab", cabinet);
  // A test may call this several times on one folder, so "out" is removed first; otherwise a
  // report unpacked earlier could be checked in place of this one.
  ASSERT_EQ(RunUnixCommand(folder.Path(), "rm -rf out && cabextract -q -d out check.cab"), 0);
  const std::string checker = UnixPath(SourcePath("tests\\e2e\\scripts\\check_report.py"));
  // The cabinet has to hold the report under the name of its id, or the checker finds no file to
  // read.
  EXPECT_EQ(
      RunUnixCommand(folder.Path(), "python3 '" + checker + "' out/" + id + ".xml " + expectations),
      0)
      << expectations;
}

// The server is started once for the whole suite, so the requests and files that it received stay
// there from test to test. The DLL's registration and the folder are made anew for each test.
class Submit : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new TestHttpServer;
    CreateDirectoryA(server_->Files("issue").c_str(), nullptr);
  }
  static void TearDownTestSuite() { delete server_; }

  static inline const TestHttpServer* server_ = nullptr;
  const RegisteredDll dll_;
  const TestFolder folder_;
};

TEST_F(Submit, SendsTheChosenSectionsOverHttpAndHttpsAndKeepsTheWholeReport) {
  for (const QxStr& root : {server_->HttpUrl("/files/"), server_->HttpsUrl("/files/")}) {
    const SubmitRun run = RunSubmit(folder_, root);
    EXPECT_EQ(run.outcome.substr(0, 5), "True ") << root.c_str();
    const std::string received =
        ReadFileBytes(server_->Files(QxStr("issue\\") + run.id.c_str() + ".cab"));
    ASSERT_FALSE(received.empty()) << root.c_str();
    // The report was made with all its sections, so the ones marked with a minus must have been
    // left out on sending. The cabinet kept in the folder is checked next, to show that this did
    // not cut the report itself.
    ExpectCabinet(folder_, received, run.id, "+Kl_Machine +Kl_Issue -Kl_Browser -Kl_Memory");
    // What stays on this machine is the whole report.
    ExpectCabinet(folder_, folder_.Read(QxStr(run.id.c_str()) + ".cab"), run.id,
                  "+Kl_Machine +Kl_Browser +Kl_Memory");
  }
}

TEST_F(Submit, RefusesAServerWhoseCertificateIsNotTrustedOrNamesAnotherHost) {
  // The trusted certificate names 127.0.0.1, not localhost.
  const QxStr mismatched = QxStr::Format("https://localhost:%d/files/", server_->GetHttpsPort());
  for (const QxStr& root : {server_->UntrustedUrl("/files/"), mismatched}) {
    const SubmitRun run = RunSubmit(folder_, root);
    EXPECT_EQ(run.outcome.substr(0, 6), "False ") << root.c_str() << ": " << run.outcome;
    // A "False" alone could also follow an upload that did arrive, so the server's folder is
    // checked too.
    EXPECT_TRUE(ReadFileBytes(server_->Files(QxStr("issue\\") + run.id.c_str() + ".cab")).empty());
  }
}

TEST_F(Submit, TakesPostWhenPutIsRefusedAndStartsWithItNextTime) {
  // The server is shared, so requests of earlier tests would otherwise stand in the list compared
  // below.
  server_->ClearRequests();
  const SubmitRun refused = RunSubmit(folder_, server_->HttpUrl("/refuse/PUT/"));
  EXPECT_EQ(refused.outcome.substr(0, 5), "True ") << refused.outcome;
  const SubmitRun next = RunSubmit(folder_, server_->HttpUrl("/refuse/PUT/"));
  EXPECT_EQ(next.outcome.substr(0, 5), "True ") << next.outcome;
  std::vector<std::string> methods;
  for (const RecordedRequest& request : server_->Requests()) methods.push_back(request.method);
  // A refused PUT is tried through WinHTTP and then WinInet before POST is.
  EXPECT_EQ(methods, (std::vector<std::string>{"PUT", "PUT", "POST", "POST"}));
  // The next test starts from the default again.
  DeleteRegTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vantrell\\User\\qxmirel");
}

TEST_F(Submit, AnEmptyProxyPasswordIsNoPassword) {
  QxStr user;
  QwGetUserName(user);
  const QxStr proxy =
      QxStr(kProviderListKey) + kDefaultProviderId + "\\users\\" + user + "\\" + kProxySection;
  // The script host runs as the same user, so it sees the value that this process writes under
  // HKEY_CURRENT_USER.
  SetRegString(HKEY_CURRENT_USER, proxy, "Password", "");
  const SubmitRun run = RunSubmit(folder_, server_->HttpUrl("/files/"));
  DeleteRegTree(HKEY_CURRENT_USER, proxy);
  EXPECT_EQ(run.outcome, "True 201");
}

TEST_F(Submit, NeverSendsWhatAPageDeletedUnderAnotherSpellingOfThePath) {
  const QxStr issues = folder_.Path().Slice(0, folder_.Path().GetLength() - 1);
  // The script starts from the folder "sub" of the reports' folder.
  const QxStr sub = folder_.Path("sub");
  CreateDirectoryA(sub.c_str(), nullptr);
  // SubmitIssue of the issue, then SubmitIssueEx of its file to the same folder.
  for (const QxStr& target : {QxStr(), "\"" + server_->HttpUrl("/files/issue/") + "\""}) {
    // Both spellings lead to issue.xml: from "sub", ".." goes up to the reports' folder, "." stays
    // there, and Windows ignores the case of the name. The report is written anew for each of the
    // four runs, so that Secret is there to be deleted each time.
    for (const QxStr& spelling :
         {QwPathToSlashes(folder_.Path("issue.xml")), QxStr("..\\.\\ISSUE.xml")}) {
      QxIssueDocument document;
      document.AddInstance(MakeInstance("Printers", "P1", {{"Port", "LPT1"}}));
      document.AddInstance(MakeInstance("Secret", "S1", {{"Password", "hunter2"}}));
      ASSERT_TRUE(QxWriteIssueFile(folder_.Path("issue.xml"), document));
      // The target brings its own quotes, so an empty one adds no fifth argument at all. Quotes in
      // the format would pass an empty argument instead.
      const ChildResult run = RunScript(
          "tests\\e2e\\scripts\\submit_edited.vbs",
          QxStr::Format("\"%s\" \"%s\" \"%s\" \"%s\" %s", server_->HttpUrl("/files/").c_str(),
                        issues.c_str(), spelling.c_str(), sub.c_str(), target.c_str()));
      // Nine characters take in the "\r" after "True 201", so the line has to end there.
      EXPECT_EQ(run.output.substr(0, 9), "True 201\r")
          << spelling.c_str() << target.c_str() << ": " << run.output;
      const QxStr received = server_->Files("issue\\issue.cab");
      ExpectCabinet(folder_, ReadFileBytes(received), "issue", "+Printers -Secret");
      // All four runs upload to this same name, so a run that stored nothing would otherwise be
      // judged by the cabinet of the run before.
      DeleteFileA(received.c_str());
    }
  }
}

// A server that sends every request to its welcome page stored nothing.
TEST_F(Submit, ARedirectedUploadToALandingPageIsNotSent) {
  WriteFileBytes(server_->Files("welcome.html"), "welcome page");
  const SubmitRun run = RunSubmit(folder_, server_->HttpUrl("/landing/"));
  // The number is the redirect's own 302, not the answer of the page that it leads to.
  EXPECT_EQ(run.outcome, "False 302");
  EXPECT_THAT(run.failure,
              testing::HasSubstr("The server redirected the upload to [" +
                                 std::string(server_->HttpUrl("files/welcome.html")) + "]."));
  // An upload that followed the redirect and was stored there would have replaced the page's text.
  EXPECT_EQ(ReadFileBytes(server_->Files("welcome.html")), "welcome page");
}

// What killed submissions left in the temporary folder goes, or stays, without a word to the page.
TEST_F(Submit, LeftoversOfEndedSubmissionsFailNoSubmission) {
  // `make` runs in the temporary folder once the marker _kl8.tmp is there. The command "true" does
  // nothing, so the first case has a marker without its folder; the second gives it one, with
  // nested folders and files to be deleted.
  const struct {
    const char* leftover;
    const char* make;
  } cases[] = {
      {"a marker whose folder went", "true"},
      {"a folder that holds a folder named \"...\"",
       "mkdir -p _kl8.tmp.d/.../... && touch _kl8.tmp.d/.../copy.xml _kl8.tmp.d/.../.../copy.xml"},
  };
  char previous[MAX_PATH] = "";
  GetEnvironmentVariableA("TMP", previous, MAX_PATH);
  for (const auto& c : cases) {
    const TestFolder temporary;
    temporary.Write("_kl8.tmp", "");
    ASSERT_EQ(RunUnixCommand(temporary.Path(), c.make), 0);
    SetFileAge(temporary.Path("_kl8.tmp"), std::chrono::hours(25));
    // The script host takes its temporary folder from this one's.
    SetEnvironmentVariableA("TMP", temporary.Path().c_str());
    const SubmitRun run = RunSubmit(folder_, server_->HttpUrl("/files/"));
    // `previous` is empty when TMP was not set, and a null value then removes the variable instead
    // of leaving it set to nothing.
    SetEnvironmentVariableA("TMP", previous[0] ? previous : nullptr);
    EXPECT_EQ(run.outcome, "True 201") << c.leftover << ": " << run.failure;
    EXPECT_THAT(temporary.List(), testing::IsEmpty()) << c.leftover;
  }
}

TEST_F(Submit, TellsTheScriptWhatTheServerAnsweredToAFailure) {
  const SubmitRun run = RunSubmit(folder_, server_->HttpUrl("/status/500/"));
  // The number has to be the server's own status, not a general error code.
  EXPECT_EQ(run.outcome, "False 500");
}

}  // namespace
