#include "cross/util/diagnostics/errors.h"

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/com/error_info.h"
#include "cross/util/com/worker_thread.h"
#include "cross/util/textfiles/error_file.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"
#include "tests/support/trace_capture.h"

namespace {

class Errors : public testing::Test {
 protected:
  Errors() { QxClearErrors(); }
  static QxStr TakeText() { return QxPopOldestError().value().text; }
};

TEST_F(Errors, EachDomainFindsItsText) {
  QxRaiseError(kErrFileNotFound, QxStr("100%s.txt"));
  EXPECT_EQ(TakeText(), "File not found: 100%s.txt");
  QxRaiseError(WSAECONNREFUSED);
  EXPECT_EQ(TakeText(), "Socket Error: Connection refused");
  for (const DWORD code : {87ul, 11004ul, kErrFileNotFound + 0x10000}) {
    QxRaiseError(code);
    EXPECT_EQ(TakeText(), "unknown");
  }
  QxRaiseMessage(1);
  EXPECT_EQ(TakeText(), "Could not find message for error 1.");
  QxRaiseSystemError(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(TakeText().MatchNoCase("access*denied*\r\n"));
  SetLastError(99999);
  QxRaiseLastError();
  EXPECT_EQ(GetLastError(), 99999u);
  EXPECT_EQ(TakeText(), "Unknown Error: 99999");
  // A failure that left no code is no success.
  SetLastError(ERROR_SUCCESS);
  QxRaiseLastError();
  EXPECT_EQ(QxPopOldestError().value().code, static_cast<DWORD>(ERROR_INTERNAL_ERROR));
}

TEST_F(Errors, AFullListDropsReportsWithoutATrace) {
  for (int i = 0; i < 200; ++i) QxRaiseError(kErrBufferTooSmall);
  const TraceCapture trace;
  QxRaiseError(kErrDecrypt);
  EXPECT_EQ(trace.GetText(), "");
  QxPushError(1, "pushed");
  EXPECT_EQ(QxGetErrorCount(), 201u);
}

TEST_F(Errors, OtherThreadsAndTheSharedListStayApart) {
  const TraceCapture trace;
  const UniqueHandle thread = StartWorkerThread([] { QxRaiseError(kErrDecrypt); });
  ASSERT_EQ(WaitForSingleObject(thread.Get(), INFINITE), WAIT_OBJECT_0);
  QxRaiseSharedError(kErrHttpObject, "why");
  EXPECT_EQ(QxGetErrorCount(), 0u);
  EXPECT_TRUE(QxStr(trace.GetText())
                  .Match("*errors_test.cpp(*): ?*] Error: HttpObject error: why (536871051)\n"));
}

// Each way into a list or the trace, for a text that does not see to it itself.
TEST_F(Errors, NoTextHoldsAUrlsAccount) {
  const QxStr url = "http://agent:S3cretPw@host/t.xml";
  const TraceCapture trace;
  QxRaiseError(kErrFileNotFound, url);
  QxRaiseMessage(IDS_INVALID_TEMPLATE, url, "broken");
  QxRaiseSharedError(kErrHttpObject, url);
  QxPushError(1, url);
  // Cut just before the account's "@": the account stays out all the same.
  QxTrace::TraceWarning(kTraceErrors, "%s%s", std::string(490, 'x').c_str(), url.c_str());
  for (const QxErr& error : QxGetThreadErrors()) {
    EXPECT_THAT(error.text.c_str(), testing::HasSubstr("http://host/t.xml"));
    EXPECT_THAT(error.text.c_str(), testing::Not(testing::HasSubstr("agent")));
  }
  EXPECT_EQ(QxGetErrorCount(), 3u);
  EXPECT_THAT(trace.GetText(), testing::HasSubstr("Error: HttpObject error: http://host/t.xml"));
  EXPECT_THAT(trace.GetText(), testing::HasSubstr("Error: File not found: http://host/t.xml"));
  EXPECT_THAT(trace.GetText(), testing::Not(testing::HasSubstr("agent")));
  EXPECT_THAT(trace.GetText(), testing::Not(testing::HasSubstr("S3cr")));
}

TEST_F(Errors, BecomeAResult) {
  const struct {
    std::vector<DWORD> pending;
    HRESULT given;
    HRESULT expected;
  } kCases[] = {
      {{}, S_OK, S_OK},
      {{kErrCopyOnReboot}, S_OK, S_FALSE},
      {{kErrFileNotFound, kErrCopyOnReboot}, S_OK, E_FAIL},
      {{kErrFileNotFound}, E_INVALIDARG, E_INVALIDARG},
  };
  for (const auto& [pending, given, expected] : kCases) {
    for (const DWORD code : pending) QxPushError(code, "");
    EXPECT_EQ(QxErrorsToHResult(given, Informational::kSkip), expected);
    EXPECT_EQ(QxGetErrorCount(), 0u);
  }
}

TEST_F(Errors, ArePublishedNewestFirst) {
  QxRaiseError(kErrBufferTooSmall);
  QxRaiseError(kErrFileNotFound, "a");
  QxPublishErrorInfo();
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Put()), S_OK);
  Bstr description;
  info->GetDescription(description.Put());
  EXPECT_EQ(QxBSTRToAnsi(description.Get()),
            "(01)536870913=File not found: a\n(02)536870967=The buffer is too small.\n");
}

TEST_F(Errors, AreWalkedFromTheOldestWhileTheyGrow) {
  QxPushError(1, "one");
  QxPushError(2, "two");
  std::unique_ptr<QxErrPosition> position = QxErrEnumBegin();
  EXPECT_EQ(QxErrEnumNext(position.get()).value().text, "one");
  QxPushError(3, "three");
  EXPECT_EQ(QxErrEnumNext(position.get()).value().code, 2u);
  EXPECT_EQ(QxErrEnumNext(position.get()).value().code, 3u);
  EXPECT_FALSE(QxErrEnumNext(position.get()));
  QxErrEnumEnd(position);
  EXPECT_FALSE(QxErrEnumNext(position.get()));
  EXPECT_EQ(QxGetErrorCount(), 3u);
}

TEST_F(Errors, AreLoadedFromTheFixToolsResultFiles) {
  using namespace std::string_literals;
  const TestFolder folder;
  const struct {
    std::string bytes;
    std::vector<QxErr> errors;
  } kCases[] = {
      {"536870986,In use: a\r\n-5,b,c\n",
       {{kErrCopyOnReboot, "In use: a\r\n"}, {static_cast<DWORD>(-5), "b,c\n"}}},
      {"\xEF\xBB\xBF"
       "7,\xC3\xA9",
       {{7, "\xE9"}}},
      {"\xFF\xFE"
       "8\0,\0\xE9\0\r\0\n\0"s,
       {{8, "\xE9\r\n"}}},
      {"x,\n", {{0, "\n"}}},
      {"no comma\n", {}},
  };
  for (const auto& [bytes, errors] : kCases) {
    ASSERT_TRUE(QwLoadErrorFile(folder.Write("result.txt", bytes)));
    for (const QxErr& expected : errors) {
      const std::optional<QxErr> error = QxPopOldestError();
      ASSERT_TRUE(error) << testing::PrintToString(bytes);
      EXPECT_EQ(error->code, expected.code);
      EXPECT_EQ(error->text, expected.text);
    }
    EXPECT_EQ(QxGetErrorCount(), 0u) << testing::PrintToString(bytes);
  }
  EXPECT_FALSE(QwLoadErrorFile(folder.Path("missing.txt")));
}

TEST(Trace, FiltersAndCutsLines) {
  const TraceCapture trace(kTraceErrors, kLevelError);
  QxTrace::TraceWarning(kTraceErrors, "another level");
  QxTrace::TraceError(kTraceLibrary, "another category");
  QxTrace::TraceError(kTraceErrors, "short");
  QxTrace::TraceError(kTraceErrors, "%s", QxStr('x', 600).c_str());
  EXPECT_EQ(trace.GetText(), "short\n" + std::string(511, 'x'));
}

}  // namespace
