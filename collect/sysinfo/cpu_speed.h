// Measuring the processor's clock: time-stamp-counter cycles counted against a reference clock,
// apart from the instructions that read the clocks, so that a test can play any processor.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>
#include <optional>

// All zero when no measurement could be made.
struct QxSpeedRecord {
  DWORD cycles = 0;
  DWORD time_us = 0;
  DWORD raw_mhz = 0;         // truncated
  DWORD normalised_mhz = 0;  // rounded up from six tenths

  friend bool operator==(const QxSpeedRecord&, const QxSpeedRecord&) = default;
};

// A family with this bit can't be measured: a Cyrix part without CPUID, or CPUID without leaf 1.
inline constexpr WORD kFamilyUnmeasurable = 0x8000;
inline constexpr WORD kFamilyCyrixWithoutCpuid = 0x8000;
inline constexpr WORD kFamilyWithoutLeaf1 = 0xFFFF;
inline constexpr DWORD kFeatureTsc = 0x10;
// One timing loop runs this many iterations.
inline constexpr DWORD kTimingLoopIterations = 4000;

enum class QxSpeedMethod { kNone, kPerformanceCounter, kCmosClock, kTimingLoop };

struct QxSpeedPlan {
  QxSpeedMethod method = QxSpeedMethod::kNone;
  DWORD loop_cycles = 0;  // what the timing loop costs in all, for the loop estimate
};

// A hint of 1 to 150 gives the cycles of one loop iteration; 0 asks for the performance counter,
// and any other hint for the CMOS clock, where the processor has a time-stamp counter.
QxSpeedPlan QxPlanSpeedMeasurement(WORD family, DWORD features, int hint);

// The clocks a measurement reads.
class QxSpeedClocks {
 public:
  virtual ~QxSpeedClocks() = default;

  virtual std::optional<std::uint64_t> GetCounterFrequency() = 0;
  virtual std::uint64_t ReadCounter() = 0;
  virtual std::uint64_t ReadTsc() = 0;
  virtual DWORD ReadCmosSeconds() = 0;
  // Runs kTimingLoopIterations bit scans.
  virtual void RunTimingLoop() = 0;
  virtual std::optional<int> GetThreadPriority() = 0;
  virtual void SetThreadPriority(int priority) = 0;
};

QxSpeedRecord QxMeasureSpeed(const QxSpeedPlan& plan, QxSpeedClocks& clocks);
QxSpeedRecord QxMeasureAgainstCounter(QxSpeedClocks& clocks);
QxSpeedRecord QxMeasureAgainstCmos(QxSpeedClocks& clocks);
QxSpeedRecord QxEstimateFromLoop(QxSpeedClocks& clocks, DWORD loop_cycles);

// The figures of `cycles` counted in `time` units of 1/`unit` microseconds.
QxSpeedRecord QxSpeedFromTotals(std::uint64_t cycles, std::uint64_t time, std::uint64_t unit);

// a * b / divisor without overflow on the way; the largest number when the quotient has no room.
std::uint64_t QxMulDiv64(std::uint64_t a, std::uint64_t b, std::uint64_t divisor);
