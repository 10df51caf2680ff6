#include "collect/sysinfo/cpu_speed.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>
#include <vector>

namespace {

// The cycles of one timing-loop iteration, by processor family.
constexpr DWORD kLoopCyclesByFamily[] = {0, 0, 0, 115, 47, 43, 38, 38, 38, 38, 38, 38};
constexpr int kMaxHintCycles = 150;

constexpr std::uint64_t kStartCounts = 50;
constexpr std::uint64_t kFirstInterval = 1000;
constexpr std::uint64_t kIntervalScale = 100'000'000;
constexpr std::uint64_t kLongestInterval = 1'000'000;
constexpr int kUnitRefinements = 3;
constexpr int kMinRounds = 3;
constexpr int kMaxRounds = 20;
constexpr std::uint64_t kMicroseconds = 1'000'000;
constexpr std::uint64_t kTenthMicroseconds = 100'000;
constexpr int kLoopRuns = 10;
// A figure is rounded up from this many tenths.
constexpr std::uint64_t kRoundUpTenths = 6;

// Raises the thread's priority while it lives, and gives back the one it found.
class PriorityBoost {
 public:
  template <class Raise>
  PriorityBoost(QxSpeedClocks& clocks, Raise raise)
      : clocks_(clocks), previous_(clocks.GetThreadPriority()) {
    if (previous_) clocks_.SetThreadPriority(raise(*previous_));
  }
  PriorityBoost(const PriorityBoost&) = delete;
  ~PriorityBoost() {
    if (previous_) clocks_.SetThreadPriority(*previous_);
  }

 private:
  QxSpeedClocks& clocks_;
  std::optional<int> previous_;
};

struct Round {
  std::uint64_t ticks = 0;
  std::uint64_t cycles = 0;
};

// Waits 50 counts, then counts the cycles of the next `interval` counts.
Round MeasureRound(QxSpeedClocks& clocks, std::uint64_t interval) {
  const PriorityBoost boost(clocks, [](int) { return THREAD_PRIORITY_TIME_CRITICAL; });
  std::uint64_t t0 = clocks.ReadCounter();
  std::uint64_t now = t0;
  DWORD start = 0;
  do {
    start = static_cast<DWORD>(clocks.ReadTsc());
    now = clocks.ReadCounter();
  } while (now - t0 < kStartCounts);
  t0 = now;
  DWORD end = 0;
  do {
    end = static_cast<DWORD>(clocks.ReadTsc());
    now = clocks.ReadCounter();
  } while (now - t0 < interval);
  return {now - t0, static_cast<DWORD>(end - start)};
}

// The round's time in units of 1/`unit` microseconds. The full frequency divides, so that a
// counter too fast for 32 bits, or one slower than ten counts a second, still gives a time.
std::uint64_t Elapsed(std::uint64_t ticks, std::uint64_t interval, std::uint64_t frequency,
                      std::uint64_t unit) {
  const std::uint64_t scaled = ticks * (kIntervalScale / interval);
  return QxMulDiv64(scaled, 10 * unit, frequency) * (interval / kFirstInterval);
}

std::uint64_t RoundedQuotient(std::uint64_t dividend, std::uint64_t divisor) {
  return dividend / divisor + (dividend % divisor > divisor / 2 ? 1 : 0);
}

bool HaveSettled(std::span<const std::uint64_t> estimates) {
  if (estimates.size() < kMinRounds) return false;
  const auto last = estimates.last(kMinRounds);
  const std::int64_t sum = static_cast<std::int64_t>(last[0] + last[1] + last[2]);
  return std::all_of(last.begin(), last.end(), [sum](std::uint64_t estimate) {
    const std::int64_t spread = 3 * static_cast<std::int64_t>(estimate) - sum;
    return spread >= -3 && spread <= 3;
  });
}

DWORD Low32(std::uint64_t number) { return static_cast<DWORD>(number); }

std::uint64_t RoundUp(std::uint64_t whole, std::uint64_t tenths) {
  return whole + (tenths - 10 * whole >= kRoundUpTenths ? 1 : 0);
}

}  // namespace

QxSpeedPlan QxPlanSpeedMeasurement(WORD family, DWORD features, int hint) {
  if (family & kFamilyUnmeasurable) return {};
  const bool hinted = hint >= 1 && hint <= kMaxHintCycles;
  DWORD loop_cycles = 0;
  if (hint <= 0) {
    if (family < std::size(kLoopCyclesByFamily)) {
      loop_cycles = kLoopCyclesByFamily[family] * kTimingLoopIterations;
    }
  } else if (hinted) {
    loop_cycles = static_cast<DWORD>(hint) * kTimingLoopIterations;
  }
  if ((features & kFeatureTsc) && !hinted) {
    return {hint == 0 ? QxSpeedMethod::kPerformanceCounter : QxSpeedMethod::kCmosClock,
            loop_cycles};
  }
  if (family >= 3) return {QxSpeedMethod::kTimingLoop, loop_cycles};
  return {};
}

QxSpeedRecord QxMeasureSpeed(const QxSpeedPlan& plan, QxSpeedClocks& clocks) {
  switch (plan.method) {
    case QxSpeedMethod::kPerformanceCounter: return QxMeasureAgainstCounter(clocks);
    case QxSpeedMethod::kCmosClock: return QxMeasureAgainstCmos(clocks);
    case QxSpeedMethod::kTimingLoop: return QxEstimateFromLoop(clocks, plan.loop_cycles);
    case QxSpeedMethod::kNone: break;
  }
  return {};
}

QxSpeedRecord QxMeasureAgainstCounter(QxSpeedClocks& clocks) {
  const std::optional<std::uint64_t> frequency = clocks.GetCounterFrequency();
  if (!frequency || *frequency == 0) return {};
  const std::uint64_t f = *frequency;
  std::uint64_t interval = kFirstInterval;
  std::uint64_t total_unit = 1;
  std::uint64_t total_cycles = 0;
  std::uint64_t total_time = 0;
  std::vector<std::uint64_t> estimates;
  while (estimates.size() < kMaxRounds && !HaveSettled(estimates)) {
    const Round round = MeasureRound(clocks, interval);
    std::uint64_t unit = 1;
    std::uint64_t elapsed = Elapsed(round.ticks, interval, f, unit);
    // A fast counter passes too few microseconds: count in finer units over a longer interval.
    for (int refinement = 0; elapsed == 0 && refinement < kUnitRefinements; ++refinement) {
      unit *= 1000;
      interval *= 10;
      elapsed = Elapsed(round.ticks, interval, f, unit);
    }
    if (elapsed == 0) {
      if (interval < kLongestInterval) {
        interval *= 1000;
        continue;
      }
      elapsed = 1;
    }
    if (unit > total_unit) {
      total_time = (unit / total_unit) * total_time + elapsed;
      total_unit = unit;
    } else {
      total_time += (total_unit / unit) * elapsed;
    }
    if (elapsed % f > f / 2) ++elapsed;
    total_cycles += round.cycles;
    estimates.push_back(RoundedQuotient(round.cycles, elapsed) * unit);
  }
  return QxSpeedFromTotals(total_cycles, total_time, total_unit);
}

QxSpeedRecord QxMeasureAgainstCmos(QxSpeedClocks& clocks) {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  DWORD first = 0;
  DWORD second = 0;
  {
    const PriorityBoost boost(clocks, [](int priority) { return priority + 1; });
    const DWORD initial = clocks.ReadCmosSeconds();
    do first = clocks.ReadCmosSeconds();
    while (first == initial);
    start = clocks.ReadTsc();
    do second = clocks.ReadCmosSeconds();
    while (second == first);
    end = clocks.ReadTsc();
  }
  const std::uint64_t cycles = end - start;
  const std::uint64_t raw = cycles / kMicroseconds;
  const std::uint64_t tenths = cycles / kTenthMicroseconds;
  // The seconds count up to a wrap, after which the difference is taken ten higher.
  const int seconds = static_cast<int>(second) - static_cast<int>(first);
  const int elapsed = seconds < 0 ? seconds + 10 : seconds;
  return {Low32(cycles), Low32(static_cast<std::uint64_t>(elapsed) * kMicroseconds), Low32(raw),
          Low32(RoundUp(raw, tenths))};
}

QxSpeedRecord QxEstimateFromLoop(QxSpeedClocks& clocks, DWORD loop_cycles) {
  const std::optional<std::uint64_t> frequency = clocks.GetCounterFrequency();
  if (!frequency || *frequency == 0) return {};
  const std::uint64_t f = *frequency;
  std::uint64_t shortest = std::numeric_limits<std::uint64_t>::max();
  for (int run = 0; run < kLoopRuns; ++run) {
    const std::uint64_t before = clocks.ReadCounter();
    clocks.RunTimingLoop();
    shortest = std::min(shortest, clocks.ReadCounter() - before);
  }
  std::uint64_t elapsed = QxMulDiv64(shortest, kMicroseconds, f);
  if (elapsed % f > f / 2) ++elapsed;
  // A loop shorter than a microsecond gives nothing to divide by.
  if (elapsed == 0) return {};
  const std::uint64_t raw = loop_cycles / elapsed;
  const std::uint64_t normalised = RoundedQuotient(loop_cycles, elapsed);
  return {loop_cycles, Low32(elapsed), Low32(raw), Low32(normalised)};
}

QxSpeedRecord QxSpeedFromTotals(std::uint64_t cycles, std::uint64_t time, std::uint64_t unit) {
  if (time == 0 || unit == 0) return {};
  std::uint64_t tenths = QxMulDiv64(cycles, 10 * unit, time);
  const std::uint64_t hundredths = QxMulDiv64(cycles, 100 * unit, time);
  if (hundredths - 10 * tenths >= kRoundUpTenths) ++tenths;
  const std::uint64_t raw = QxMulDiv64(cycles, unit, time);
  return {Low32(cycles), Low32(time / unit), Low32(raw), Low32(RoundUp(raw, tenths))};
}

std::uint64_t QxMulDiv64(std::uint64_t a, std::uint64_t b, std::uint64_t divisor) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  if (divisor == 0) return kMax;
  // The product in two halves of 64 bits, from four products of 32-bit halves.
  const std::uint64_t a_low = a & 0xFFFFFFFF, a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFF, b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t middle1 = a_high * b_low + (low_low >> 32);
  const std::uint64_t middle2 = a_low * b_high + (middle1 & 0xFFFFFFFF);
  std::uint64_t high = a_high * b_high + (middle1 >> 32) + (middle2 >> 32);
  std::uint64_t low = (middle2 << 32) | (low_low & 0xFFFFFFFF);
  if (high >= divisor) return kMax;
  // Long division, one bit at a time; the remainder always stays below the divisor.
  std::uint64_t quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const bool carry = high >> 63;
    high = (high << 1) | (low >> 63);
    low <<= 1;
    quotient <<= 1;
    if (carry || high >= divisor) {
      high -= divisor;
      quotient |= 1;
    }
  }
  return quotient;
}
