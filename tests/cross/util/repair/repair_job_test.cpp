#include "cross/util/repair/repair_job.h"

#include "cross/util/repair/repair_channel.h"
#include "cross/util/system/run_flags.h"
#include "tests/support/stand_in_service.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

class RepairJobs : public testing::Test {
 protected:
  const QxStr provider_ = NewProviderId();
  const TestContext context_{{"ProviderId", provider_}};
};

std::vector<std::string> Commands(const StandInService& service) {
  std::vector<std::string> commands;
  for (const RequestFields& request : service.Requests()) {
    commands.push_back(request.at("command") + ":" +
                       (request.count("job") ? request.at("job") : request.at("flags")));
  }
  return commands;
}

TEST_F(RepairJobs, WaitsForTheJobToFinish) {
  const StandInService service(provider_, "pipe job=31 running=2 result=42");
  QwRepairJob job;
  const DWORD start = GetTickCount();
  EXPECT_EQ(job.Run({"fix.exe", "", "", "", kRunHidden}), 42u);
  // Two rounds of half a second while the job ran.
  EXPECT_GE(GetTickCount() - start, 900u);
  EXPECT_THAT(Commands(service),
              testing::ElementsAre("7:0x44", "8:31", "8:31", "8:31", "9:31", "10:31"));
  EXPECT_EQ(job.GetJobId(), 31u);
  EXPECT_EQ(job.GetFlags(), kRunHidden | kRunAsConsoleUser);
  EXPECT_EQ(job.GetStatus(), kRepairJobFinished);
  EXPECT_EQ(job.GetResult(), 42u);
}

TEST_F(RepairJobs, FlagsDecideHowLongTheClientStays) {
  const struct {
    DWORD flags;
    const char* service;
    std::optional<DWORD> result;
    std::vector<std::string> commands;
    DWORD status;
  } cases[] = {
      // Looked at once, and released whatever it does.
      {kRunNoWait, "running=5", 0, {"7:0x41", "8:1234", "10:1234"}, kRepairJobRunning},
      // Left with the service.
      {kRunWait, "", 0, {"7:0x60"}, 0},
      {kRunNoWait | kRunWait, "", 0, {"7:0x61"}, 0},
      // Ended some other way: no result to fetch.
      {0, "final=4", std::nullopt, {"7:0x40", "8:1234", "10:1234"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    const TestContext context{{"ProviderId", NewProviderId()}};
    const StandInService service(ZkcGetContextValue("ProviderId"), QxStr("pipe ") + c.service);
    QwRepairJob job;
    EXPECT_EQ(job.Run({"fix.exe", "", "", "", c.flags}), c.result);
    EXPECT_EQ(Commands(service), c.commands);
    EXPECT_EQ(job.GetJobId(), 1234u);
    EXPECT_EQ(job.GetStatus(), c.status);
  }
}

TEST_F(RepairJobs, AnyJobCanBeAskedAbout) {
  const StandInService service(provider_, "pipe result=9");
  const QwRepairJob job;
  EXPECT_EQ(job.QueryStatus(5), kRepairJobFinished);
  EXPECT_EQ(job.FetchResult(6), 9u);
  EXPECT_TRUE(job.Release(7));
  EXPECT_THAT(Commands(service), testing::ElementsAre("8:5", "9:6", "10:7"));
}

TEST_F(RepairJobs, WithoutAServiceNothingRuns) {
  QwRepairJob job;
  EXPECT_EQ(job.Run({"fix.exe", "", "", "", 0}), std::nullopt);
  EXPECT_EQ(job.QueryStatus(5), std::nullopt);
  EXPECT_FALSE(job.Release(5));
}

}  // namespace
