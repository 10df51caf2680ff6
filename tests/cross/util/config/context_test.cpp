#include "cross/util/config/context.h"

#include "cross/util/com/worker_thread.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

// Runs `work` on a thread of its own and waits for it.
void OnOtherThread(const std::function<void()>& work) {
  const UniqueHandle thread = StartWorkerThread(work);
  ASSERT_EQ(WaitForSingleObject(thread.Get(), INFINITE), WAIT_OBJECT_0);
}

TEST(Context, AThreadWithoutOneReadsTheFirstThreadsUntilItWrites) {
  const TestContext context;
  EXPECT_EQ(ZkcGetContextValue("ProviderId"), "");
  ZkcSetContextValue("ProviderId", "acme");
  // A section that no new context has takes no value.
  ZkcSetSectionValue("Paths", "DirIssue", "x");
  EXPECT_EQ(ZkcGetSectionValue("Paths", "DirIssue"), "");

  OnOtherThread([] {
    EXPECT_EQ(ZkcGetContextValue("ProviderId"), "acme");
    ZkcSetContextValue("QorServer", "s\\");
    EXPECT_EQ(ZkcGetContextValue("ProviderId"), "default");
    EXPECT_EQ(ZkcGetContextValue("QorServer"), "s\\");
  });
  EXPECT_EQ(ZkcGetContextValue("QorServer"), "");
  EXPECT_FALSE(ZkcGetContextValue("UserName").IsEmpty());
}

TEST(Context, MergesSectionsAsAsked) {
  ZkcContext context;
  context.Merge({{"Paths", {{"A", "1"}, {"B", "2"}}}}, Overwrite::kNo, ReplaceSections::kNo);
  context.Merge({{"paths", {{"a", "new"}, {"C", "3"}}}}, Overwrite::kNo, ReplaceSections::kNo);
  EXPECT_EQ(context.GetValue("Paths", "A"), "1");
  EXPECT_EQ(context.GetValue("Paths", "C"), "3");
  context.Merge({{"Paths", {{"a", "new"}}}}, Overwrite::kYes, ReplaceSections::kNo);
  EXPECT_EQ(context.GetValue("Paths", "A"), "new");
  context.Merge({{"Paths", {{"D", "4"}}}}, Overwrite::kNo, ReplaceSections::kYes);
  EXPECT_EQ(context.GetValue("Paths", "B"), "");
  EXPECT_EQ(context.GetValue("Paths", "D"), "4");

  // A copy takes the copying thread's user.
  context.SetValue(kContextSection, "UserName", "someone else");
  const ZkcContext copy(context);
  EXPECT_EQ(copy.GetValue("Paths", "D"), "4");
  EXPECT_NE(copy.GetContextValue("UserName"), "someone else");
  EXPECT_FALSE(copy.GetContextValue("UserName").IsEmpty());
}

TEST(Context, DerivedValuesAreStoredOnFirstUse) {
  const TestContext context{{"UserName", ""}};
  EXPECT_EQ(ZkcGetUserRoot(), HKEY_CURRENT_USER);
  EXPECT_EQ(ZkcGetContextValue("HKCU"), "-2147483647");
  context.Set("HKCU", "-2147483646");
  EXPECT_EQ(ZkcGetUserRoot(), HKEY_LOCAL_MACHINE);

  const QxStr user = ZkcGetUserName();
  EXPECT_FALSE(user.IsEmpty());
  EXPECT_EQ(ZkcGetContextValue("UserName"), user);
  const QxStr os_user = ZkcGetOSUserName();
  EXPECT_EQ(ZkcGetContextValue("OSUserName"), os_user);
  const QxStr sid = QwGetCurrentUserSid();
  EXPECT_TRUE(sid.Match("S-1-5-*")) << sid.c_str();
  EXPECT_EQ(ZkcGetContextValue("SID"), sid);

  EXPECT_EQ(ZkcGetEncoding(), Encoding::kUtf8);
  context.Set("Encoding", "mb");
  EXPECT_EQ(ZkcGetEncoding(), Encoding::kAnsi);
  EXPECT_EQ(ZkcGetThreadKey(), QxStr::Format("%ld", static_cast<long>(GetCurrentThreadId())));
}

}  // namespace
