// The control as the local agent's command target, queued and not.
#include "control/caseloom/qx_caseloom.h"
#include "control/command/command_answer.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/module_lock.h"
#include "cross/util/diagnostics/errors.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_folder.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kFixtureKey[] = "Software\\Vantrell\\Fixture";

std::string ReadAll(IStream& stream) {
  const LARGE_INTEGER start{};
  stream.Seek(start, STREAM_SEEK_SET, nullptr);
  std::string bytes;
  char block[256];
  for (ULONG read = 0; SUCCEEDED(stream.Read(block, sizeof block, &read)) && read > 0;)
    bytes.append(block, read);
  return bytes;
}

class CommandTarget : public testing::Test {
 protected:
  CommandTarget() {
    CoInitialize(nullptr);
    QxClearErrors();
    ComPtr<IZkcCaseloomCtl> control;
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control.PutVoid()),
              S_OK);
    control->SetDataDirectory(QxAnsiToBSTR(folder_.Path()).Get());
    target_ = control.As<IZkcCmdTargetEx>();
  }
  ~CommandTarget() override {
    target_.Reset();
    CoUninitialize();
  }

  HRESULT Execute(const wchar_t* line, IUnknown* output) {
    return target_->ExecuteCommand(MakeBstr(line).Get(), 0, 0, output, nullptr);
  }

  const TestContext context_;
  const TestRegistry registry_;
  const TestFolder folder_;
  ComPtr<IZkcCmdTargetEx> target_;
  const ComPtr<IStream> output_ = QxMakeAnswerStream();
};

TEST_F(CommandTarget, SetsRegistryValuesEvenWithoutAStreamToAnswerIn) {
  EXPECT_EQ(Execute(L"/setregval HKCU\\Software\\Vantrell\\Fixture Greeting REG_SZ hello "
                    L"/setregval HKCU Other REG_SZ x /newissue",
                    nullptr),
            E_POINTER);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kFixtureKey, "Greeting"), "hello");
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, kFixtureKey, "Other"), std::nullopt);
  EXPECT_EQ(QxGetErrorCount(), 0u);
}

TEST_F(CommandTarget, EndsWithTheReasonWhenThereIsNoStreamWhateverTheErrorExceptions) {
  const ComPtr<IZkcCaseloomCtl> control = target_.As<IZkcCaseloomCtl>();
  for (const VARIANT_BOOL exceptions : {VARIANT_TRUE, VARIANT_FALSE}) {
    control->EnableErrorExceptions(exceptions);
    EXPECT_EQ(Execute(L"/newissue", nullptr), E_POINTER) << exceptions;
    // An answer that is not a stream.
    EXPECT_EQ(Execute(L"/newissue", control.Get()), E_NOINTERFACE) << exceptions;
  }
}

TEST_F(CommandTarget, AnswersWithTheIssuesCabinetAndRefusesLongLines) {
  folder_.Write("abc.xml", "<issue/>");
  EXPECT_EQ(Execute(L"/issueFn abc", output_.Get()), S_OK);
  EXPECT_EQ(ReadAll(*output_.Get()), folder_.Read("abc.cab"));
  EXPECT_TRUE(folder_.Has("abc.xml"));

  const std::wstring long_line = L"/issueFn abc " + std::wstring(kMaxArgumentLength, L'x');
  EXPECT_EQ(Execute(long_line.c_str(), output_.Get()), E_FAIL);
}

TEST_F(CommandTarget, KeepsItselfAliveWhileAQueuedCommandRuns) {
  folder_.Write("abc.xml", "<issue/>");
  IUnknown* const agent = output_.Get();
  EXPECT_EQ(
      target_->ExecuteCommandAsync(MakeBstr(L"/issueFn abc").Get(), 0, 0, agent, agent, nullptr),
      E_FAIL);
  ASSERT_EQ(
      target_->ExecuteCommandAsync(MakeBstr(L"/ISSUEFN abc").Get(), 0, 0, agent, agent, agent),
      S_OK);
  // Only the worker holds the control now.
  target_.Reset();
  for (int tries = 0; ModuleLock::IsHeld() && tries < 1000; ++tries) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    Sleep(10);
  }
  EXPECT_FALSE(ModuleLock::IsHeld());
  EXPECT_EQ(ReadAll(*output_.Get()), folder_.Read("abc.cab"));
}

}  // namespace
