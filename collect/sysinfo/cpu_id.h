// Identifies the processor through CPUID and measures its clock against the performance counter,
// the CMOS clock or a timed loop.
#pragma once

#include "cross/util/base/win32.h"

#include <cstdint>

#include "collect/sysinfo/cpu_speed.h"

class QxCpuId {
 public:
  virtual ~QxCpuId() = default;

  // Whether the ID bit of the flags register can be toggled.
  static bool HasCpuid();
  // The CPUID family; without CPUID, kFamilyCyrixWithoutCpuid for a Cyrix part, else 0.
  static WORD GetFamily();
  // A Cyrix part leaves the zero flag alone across a division.
  static bool IsCyrix();
  // Bits 8 to 11 of leaf 1, or kFamilyWithoutLeaf1.
  static WORD GetCpuidFamily();
  // EDX of leaf 1; 0 without it.
  static DWORD GetFeatures();
  // Needs direct port access, which only Windows 9x grants a program.
  static DWORD ReadCmosSeconds();
  static std::uint64_t ReadTsc();
  static std::uint64_t DiffTsc(std::uint64_t start, std::uint64_t end) { return end - start; }

  // See QxPlanSpeedMeasurement for the hint. Busy-waits for a second or two against the CMOS
  // clock, and for at least three short rounds against the performance counter.
  QxSpeedRecord GetSpeed(int loop_cycles_hint) const;
  // Against the performance counter; 0 when it can't be measured.
  DWORD GetClockSpeed() const { return GetSpeed(0).normalised_mhz; }
};

// The clocks of this processor and thread.
class QxProcessorClocks : public QxSpeedClocks {
 public:
  std::optional<std::uint64_t> GetCounterFrequency() override;
  std::uint64_t ReadCounter() override;
  std::uint64_t ReadTsc() override { return QxCpuId::ReadTsc(); }
  DWORD ReadCmosSeconds() override { return QxCpuId::ReadCmosSeconds(); }
  void RunTimingLoop() override;
  std::optional<int> GetThreadPriority() override;
  void SetThreadPriority(int priority) override;
};
