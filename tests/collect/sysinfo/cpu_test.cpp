#include <limits>

#include "collect/sysinfo/cpu_id.h"
#include "tests/support/test.h"

namespace {

using testing::ElementsAre;

constexpr WORD kPentiumPro = 6;

// A processor whose clocks move by fixed steps at every read.
class FakeClocks : public QxSpeedClocks {
 public:
  std::optional<std::uint64_t> frequency;
  std::uint64_t counter_step = 1;
  std::uint64_t tsc_step = 0;
  std::uint64_t loop_counts = 0;
  std::vector<DWORD> cmos_seconds;
  std::vector<std::uint64_t> tsc_script;  // taken before the steps, when given
  std::vector<int> priorities_set;

  std::optional<std::uint64_t> GetCounterFrequency() override { return frequency; }
  std::uint64_t ReadCounter() override { return counter_ += counter_step; }
  std::uint64_t ReadTsc() override {
    if (tsc_reads_ < tsc_script.size()) return tsc_script[tsc_reads_++];
    return tsc_ += tsc_step;
  }
  DWORD ReadCmosSeconds() override {
    const DWORD seconds = cmos_seconds[std::min(cmos_reads_, cmos_seconds.size() - 1)];
    ++cmos_reads_;
    return seconds;
  }
  void RunTimingLoop() override { counter_ += loop_counts; }
  std::optional<int> GetThreadPriority() override { return THREAD_PRIORITY_NORMAL; }
  void SetThreadPriority(int priority) override { priorities_set.push_back(priority); }

 private:
  std::uint64_t counter_ = 0;
  std::uint64_t tsc_ = 0;
  std::size_t tsc_reads_ = 0;
  std::size_t cmos_reads_ = 0;
};

TEST(CpuSpeed, ChoosesTheMeasurementByFamilyFeaturesAndHint) {
  using enum QxSpeedMethod;
  const struct {
    WORD family;
    DWORD features;
    int hint;
    QxSpeedMethod method;
    DWORD loop_cycles;
  } cases[] = {
      {kFamilyCyrixWithoutCpuid, kFeatureTsc, 0, kNone, 0},
      {kFamilyWithoutLeaf1, kFeatureTsc, 0, kNone, 0},
      {kPentiumPro, kFeatureTsc, 0, kPerformanceCounter, 152'000},
      {kPentiumPro, kFeatureTsc, 38, kTimingLoop, 152'000},
      {kPentiumPro, kFeatureTsc, -1, kCmosClock, 152'000},
      {kPentiumPro, kFeatureTsc, 151, kCmosClock, 0},
      {3, 0, 0, kTimingLoop, 460'000},
      {4, 0, 150, kTimingLoop, 600'000},
      {15, 0, 0, kTimingLoop, 0},
      {2, 0, 0, kNone, 0},
      {2, 0, 20, kNone, 0},
  };
  for (const auto& c : cases) {
    const QxSpeedPlan plan = QxPlanSpeedMeasurement(c.family, c.features, c.hint);
    EXPECT_EQ(plan.method, c.method) << c.family << " " << c.hint;
    EXPECT_EQ(plan.loop_cycles, c.loop_cycles) << c.family << " " << c.hint;
  }
}

TEST(CpuSpeed, RoundsUpFromSixTenths) {
  EXPECT_EQ(QxSpeedFromTotals(29'927, 10, 1), (QxSpeedRecord{29'927, 10, 2992, 2993}));
  EXPECT_EQ(QxSpeedFromTotals(29'925, 10, 1), (QxSpeedRecord{29'925, 10, 2992, 2992}));
  // Hundredths round the tenths first: 2992.56 is 2992.6.
  EXPECT_EQ(QxSpeedFromTotals(299'256, 100, 1).normalised_mhz, 2993u);
  EXPECT_EQ(QxSpeedFromTotals(2'992'700, 1000, 1000),
            (QxSpeedRecord{2'992'700, 1, 2'992'700, 2'992'700}));
  EXPECT_EQ(QxSpeedFromTotals(5, 0, 1), QxSpeedRecord{});
}

TEST(CpuSpeed, MultipliesBeforeDividingWithoutOverflow) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(QxMulDiv64(6, 7, 4), 10u);
  EXPECT_EQ(QxMulDiv64(1ull << 40, 1ull << 40, 1ull << 50), 1ull << 30);
  EXPECT_EQ(QxMulDiv64(kMax, kMax, kMax), kMax);
  EXPECT_EQ(QxMulDiv64(kMax, 3, 4), kMax / 4 * 3 + 2);
  EXPECT_EQ(QxMulDiv64(kMax, 2, 1), kMax) << "a quotient without room is the largest";
  EXPECT_EQ(QxMulDiv64(1, 1, 0), kMax);
}

TEST(CpuSpeed, MeasuresAgainstThePerformanceCounter) {
  const struct {
    std::uint64_t frequency;
    std::uint64_t tsc_step;
    QxSpeedRecord record;
  } cases[] = {
      // 10 MHz: a count is 0.1 µs, so 300 cycles a count is 3000 MHz.
      {10'000'000, 300, {900'000, 300, 3000, 3000}},
      // 10 GHz is past 32 bits, and a round of 1000 counts takes under a microsecond.
      {10'000'000'000, 1, {111'000, 11, 10'000, 10'000}},
      // Slower than ten counts a second.
      {5, 300, {900'000, 600'000'000, 0, 0}},
  };
  for (const auto& c : cases) {
    FakeClocks clocks;
    clocks.frequency = c.frequency;
    clocks.tsc_step = c.tsc_step;
    EXPECT_EQ(QxMeasureAgainstCounter(clocks), c.record) << c.frequency;
    EXPECT_THAT(clocks.priorities_set, testing::Each(testing::AnyOf(THREAD_PRIORITY_TIME_CRITICAL,
                                                                    THREAD_PRIORITY_NORMAL)));
    EXPECT_EQ(clocks.priorities_set.back(), THREAD_PRIORITY_NORMAL);
  }
  FakeClocks without;
  EXPECT_EQ(QxMeasureAgainstCounter(without), QxSpeedRecord{});
  without.frequency = 0;
  EXPECT_EQ(QxMeasureSpeed({QxSpeedMethod::kPerformanceCounter, 0}, without), QxSpeedRecord{});
}

TEST(CpuSpeed, MeasuresAgainstTheCmosClockAndTheLoop) {
  FakeClocks cmos;
  cmos.cmos_seconds = {5, 5, 6, 6, 6, 7};
  cmos.tsc_script = {1000, 1000 + 2'992'700'000};
  EXPECT_EQ(QxMeasureSpeed({QxSpeedMethod::kCmosClock, 0}, cmos),
            (QxSpeedRecord{2'992'700'000, 1'000'000, 2992, 2993}));
  EXPECT_THAT(cmos.priorities_set, ElementsAre(THREAD_PRIORITY_NORMAL + 1, THREAD_PRIORITY_NORMAL));

  FakeClocks loop;
  loop.frequency = 10'000'000;
  loop.loop_counts = 1519;  // with the read, 152 µs
  EXPECT_EQ(QxMeasureSpeed({QxSpeedMethod::kTimingLoop, 152'000}, loop),
            (QxSpeedRecord{152'000, 152, 1000, 1000}));
  loop.loop_counts = 0;  // a loop too short to time
  loop.frequency = 100'000'000;
  EXPECT_EQ(QxEstimateFromLoop(loop, 152'000), QxSpeedRecord{});
}

TEST(CpuId, IdentifiesAndMeasuresThisProcessor) {
  ASSERT_TRUE(QxCpuId::HasCpuid());
  EXPECT_FALSE(QxCpuId::GetFamily() & kFamilyUnmeasurable);
  EXPECT_GE(QxCpuId::GetFamily(), 5);
  EXPECT_TRUE(QxCpuId::GetFeatures() & kFeatureTsc);
  const std::uint64_t before = QxCpuId::ReadTsc();
  EXPECT_GT(QxCpuId::DiffTsc(before, QxCpuId::ReadTsc()), 0u);
  const QxSpeedRecord record = QxCpuId().GetSpeed(0);
  EXPECT_GT(record.cycles, 0u);
  EXPECT_GT(record.time_us, 0u);
  EXPECT_EQ(QxCpuId().GetClockSpeed() > 0, record.normalised_mhz > 0);
}

}  // namespace
