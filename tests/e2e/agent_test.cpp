// The registered DLL's control driven by a stand-in for the local agent, as the agent drives it.
#include <algorithm>
#include <functional>

#include "cross/util/com/bstr.h"
#include "cross/util/config/reg_key.h"
#include "cross/util/paths/path_lookup.h"
#include "resources/qxmirel.h"
#include "tests/e2e/agent_stand_in.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kFixtureKey[] = "Software\\Vantrell\\AgentFixture";
constexpr int kPatience = 6000;  // rounds of 10 ms

// Lets calls into the test's apartment through for a moment.
void Pump() {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

ULONG CountReferences(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

ComPtr<IStream> MakeStream() {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put()), S_OK);
  return stream;
}

std::string ReadAll(IStream* stream) {
  const LARGE_INTEGER start{};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char block[4096];
  for (ULONG read = 0; SUCCEEDED(stream->Read(block, sizeof block, &read)) && read > 0;)
    bytes.append(block, read);
  return bytes;
}

using CommandRun = std::function<std::string(IZkcCmdTargetEx& target, const QxStr& line)>;

std::string RunDirectly(IZkcCmdTargetEx& target, const QxStr& line) {
  const ComPtr<IStream> answer = MakeStream();
  EXPECT_EQ(target.ExecuteCommand(QxAnsiToBSTR(line).Get(), 0, 0, answer.Get(), nullptr), S_OK)
      << line.c_str();
  return ReadAll(answer.Get());
}

// The answer is in once the worker has let the stream go.
std::string RunQueued(IZkcCmdTargetEx& target, const QxStr& line) {
  const ComPtr<IStream> answer = MakeStream();
  HRESULT started = E_FAIL;
  // The worker of the last command may still be on its way out.
  for (int round = 0; round < kPatience && started == E_FAIL; ++round) {
    started = target.ExecuteCommandAsync(QxAnsiToBSTR(line).Get(), 1, 2, answer.Get(), answer.Get(),
                                         answer.Get());
    if (started == E_FAIL) Pump();
  }
  EXPECT_EQ(started, S_OK) << line.c_str();
  for (int round = 0; round < kPatience && CountReferences(answer.Get()) > 1; ++round) Pump();
  return ReadAll(answer.Get());
}

// The names of the files in a folder that ends in a backslash, sorted.
std::vector<QxStr> ListFiles(const QxStr& folder) {
  std::vector<QxStr> names;
  WIN32_FIND_DATAA found;
  const UniqueFind find(FindFirstFileA((folder + "*").c_str(), &found));
  for (bool more = static_cast<bool>(find); more; more = FindNextFileA(find.Get(), &found)) {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
  }
  std::sort(names.begin(), names.end(),
            [](const QxStr& a, const QxStr& b) { return a.View() < b.View(); });
  return names;
}

bool IsIssueId(const std::string& id) {
  return id.size() == 36 && QxStr(id).Match("[0-9a-f]*-*-*-*-*[0-9a-f]");
}

class Agent : public testing::Test {
 protected:
  Agent() {
    EXPECT_EQ(control_.Create(L"VNTL.Caseloom", CLSCTX_INPROC_SERVER), S_OK);
    EXPECT_EQ(control_->EnableCmdTarget(VARIANT_TRUE), S_OK);
    target_ = agent_.GetTarget();
    if (!target_) return;
    // Naming the server shows where its issues are kept on this machine.
    EXPECT_EQ(RunDirectly(*target_.Get(), Setup()), "");
    Bstr directory;
    EXPECT_EQ(control_->GetDataDirectory(directory.Put()), S_OK);
    issues_ = QxBSTRToAnsi(directory.Get());
    kept_ = ListFiles(issues_);
  }
  ~Agent() override {
    target_.Reset();
    control_.Reset();
    // The issues that the test made go; those of the Windows installation stay.
    for (const QxStr& name : ListFiles(issues_)) {
      if (std::find(kept_.begin(), kept_.end(), name) == kept_.end()) {
        DeleteFileA((issues_ + name).c_str());
      }
    }
  }

  // The server is a folder, which holds the issues and takes the uploads; the template is the
  // example. A trailing backslash is doubled before a closing quote.
  QxStr Setup() const {
    return QxStr::Format("/s \"%s\\\" /tpl \"%s\"", folder_.Path("server\\").c_str(),
                         SourcePath("examples\\default.xml").c_str());
  }
  QxStr Issue(const QxStr& name) const { return "server\\issue\\" + name; }

  void DriveEveryOption(const CommandRun& run) {
    ASSERT_TRUE(target_);
    const std::string id = run(*target_.Get(), Setup() + " /prob \"Paper jam\" /zrtticket T-1");
    ASSERT_TRUE(IsIssueId(id)) << id;
    EXPECT_TRUE(QxFileExists(issues_ + id.c_str() + ".xml"));
    // The upload went to the server.
    EXPECT_TRUE(folder_.Has(Issue(id + ".cab")));

    const std::string cabinet = run(*target_.Get(), Setup() + " /ISSUEFN " + id.c_str());
    EXPECT_EQ(cabinet.substr(0, 4), "MSCF");
    EXPECT_EQ(cabinet, ReadFileBytes(issues_ + id.c_str() + ".cab"));

    const std::string made = run(*target_.Get(), Setup() + " /newissue");
    ASSERT_TRUE(IsIssueId(made)) << made;
    Bstr current;
    EXPECT_EQ(control_->GetCurrentIssue(current.Put()), S_OK);
    EXPECT_EQ(QxBSTRToAnsi(current.Get()), made);
    char user[MAX_PATH] = {};
    DWORD size = sizeof user;
    GetUserNameA(user, &size);
    EXPECT_EQ(run(*target_.Get(),
                  Setup() + " /u \"" + QxStr(user).MakeUpper() + "\" /prob Other /currentissue"),
              made);

    const std::vector<QxStr> before = ListFiles(issues_);
    const std::string expanded = run(*target_.Get(), Setup() + " /expand /issueFn case-9");
    EXPECT_NE(expanded.find("case-9"), std::string::npos) << expanded.substr(0, 200);
    EXPECT_NE(expanded.find("Kl_Machine"), std::string::npos);
    // The report that answered is not kept.
    EXPECT_EQ(ListFiles(issues_), before);

    EXPECT_EQ(run(*target_.Get(), "/setregval HKCU\\" + QxStr(kFixtureKey) +
                                      " Greeting REG_SZ hello /setregval HKCU\\" +
                                      QxStr(kFixtureKey) + " Lost REG_SZ"),
              "");
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kFixtureKey, "Greeting"), "hello");
    EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kFixtureKey, "Lost"), std::nullopt);
    DeleteRegTree(HKEY_CURRENT_USER, kFixtureKey);
  }

  // The stand-in serves the apartment that is there when it is made.
  struct Apartment {
    Apartment() { CoInitialize(nullptr); }
    ~Apartment() { CoUninitialize(); }
  } apartment_;
  const RegisteredDll dll_;
  const TestFolder folder_;
  const StandInAgent agent_;
  QxStr issues_;
  std::vector<QxStr> kept_;
  ComPtr<IZkcCaseloomCtl> control_;
  ComPtr<IZkcCmdTargetEx> target_;
};

TEST_F(Agent, RegistersTheControlAndDrivesEveryOptionDirectly) {
  EXPECT_EQ(agent_.GetKey(), "zkc_kl");
  DriveEveryOption(RunDirectly);
}

TEST_F(Agent, DrivesEveryOptionQueued) { DriveEveryOption(RunQueued); }

TEST_F(Agent, FinishesAQueuedCommandAfterThePageAndTheAgentLetTheControlGo) {
  ASSERT_TRUE(target_);
  const ComPtr<IStream> answer = MakeStream();
  ASSERT_EQ(target_->ExecuteCommandAsync(QxAnsiToBSTR(Setup() + " /newissue").Get(), 1, 2,
                                         answer.Get(), answer.Get(), answer.Get()),
            S_OK);
  EXPECT_EQ(target_->ExecuteCommandAsync(MakeBstr(L"/currentissue").Get(), 1, 2, answer.Get(),
                                         answer.Get(), answer.Get()),
            E_FAIL);
  EXPECT_EQ(control_->EnableCmdTarget(VARIANT_FALSE), S_OK);
  EXPECT_EQ(agent_.GetUnregistrations(), 1);
  EXPECT_FALSE(agent_.GetTarget());
  target_.Reset();
  control_.Reset();

  // The worker lets the stream go once it has answered; the control goes after it, packing the
  // issue that it made.
  for (int round = 0; round < kPatience && CountReferences(answer.Get()) > 1; ++round) Pump();
  const std::string id = ReadAll(answer.Get());
  ASSERT_TRUE(IsIssueId(id)) << id;
  const QxStr issue = issues_ + id.c_str();
  for (int round = 0; round < kPatience && QxFileExists(issue + ".xml"); ++round) Pump();
  EXPECT_FALSE(QxFileExists(issue + ".xml"));
  EXPECT_TRUE(QxFileExists(issue + ".cab"));
}

}  // namespace
