#include "collect/sysinfo/cpu_id.h"

#include <cpuid.h>
#include <x86intrin.h>

namespace {

constexpr DWORD kIdFlag = 0x200000;
constexpr unsigned kFamilyShift = 8;
constexpr unsigned kFamilyMask = 0xF;
constexpr unsigned char kCmosIndexPort = 0x70;
constexpr unsigned char kCmosSecondsRegister = 0;

}  // namespace

bool QxCpuId::HasCpuid() {
  DWORD original = 0;
  DWORD toggled = 0;
  asm volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %2, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl"
      : "=&r"(original), "=&r"(toggled)
      : "ri"(kIdFlag)
      : "cc");
  return ((original ^ toggled) & kIdFlag) != 0;
}

bool QxCpuId::IsCyrix() {
  unsigned char zero = 0;
  // The xor sets the zero flag last; the moves after it leave it alone.
  asm volatile(
      "movw $0x5555, %%ax\n\t"
      "xorw %%dx, %%dx\n\t"
      "movw $2, %%cx\n\t"
      "divw %%cx\n\t"
      "setz %0"
      : "=q"(zero)
      :
      : "eax", "ecx", "edx", "cc");
  return zero != 0;
}

WORD QxCpuId::GetFamily() {
  if (HasCpuid()) return GetCpuidFamily();
  return IsCyrix() ? kFamilyCyrixWithoutCpuid : 0;
}

WORD QxCpuId::GetCpuidFamily() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  if (eax < 1) return kFamilyWithoutLeaf1;
  __cpuid(1, eax, ebx, ecx, edx);
  return static_cast<WORD>((eax >> kFamilyShift) & kFamilyMask);
}

DWORD QxCpuId::GetFeatures() {
  if (!HasCpuid()) return 0;
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(0, eax, ebx, ecx, edx);
  if (eax < 1) return 0;
  __cpuid(1, eax, ebx, ecx, edx);
  return edx;
}

DWORD QxCpuId::ReadCmosSeconds() {
  unsigned char seconds = 0;
  asm volatile(
      "outb %%al, %1\n\t"
      "inb $0x71, %%al"
      : "=a"(seconds)
      : "N"(kCmosIndexPort), "a"(kCmosSecondsRegister));
  return seconds;
}

std::uint64_t QxCpuId::ReadTsc() { return __rdtsc(); }

QxSpeedRecord QxCpuId::GetSpeed(int loop_cycles_hint) const {
  QxProcessorClocks clocks;
  return QxMeasureSpeed(QxPlanSpeedMeasurement(GetFamily(), GetFeatures(), loop_cycles_hint),
                        clocks);
}

std::optional<std::uint64_t> QxProcessorClocks::GetCounterFrequency() {
  LARGE_INTEGER frequency = {};
  if (!QueryPerformanceFrequency(&frequency)) return std::nullopt;
  return static_cast<std::uint64_t>(frequency.QuadPart);
}

std::uint64_t QxProcessorClocks::ReadCounter() {
  LARGE_INTEGER counter = {};
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart);
}

void QxProcessorClocks::RunTimingLoop() {
  asm volatile(
      "movl %0, %%ecx\n\t"
      "movl $0x80000000, %%eax\n"
      "1:\n\t"
      "bsfl %%eax, %%edx\n\t"
      "loop 1b"
      :
      : "i"(kTimingLoopIterations)
      : "eax", "ecx", "edx", "cc");
}

std::optional<int> QxProcessorClocks::GetThreadPriority() {
  const int priority = ::GetThreadPriority(GetCurrentThread());
  if (priority == THREAD_PRIORITY_ERROR_RETURN) return std::nullopt;
  return priority;
}

void QxProcessorClocks::SetThreadPriority(int priority) {
  ::SetThreadPriority(GetCurrentThread(), priority);
}
