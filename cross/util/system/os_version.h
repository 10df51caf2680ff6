// The running Windows version as one code, and the questions that callers ask of it. Deciding is
// apart from asking Windows, so that every version's branch can be tried from a table.
#pragma once

#include "cross/util/base/win32.h"

enum class Platform { kOther, kWin9x, kNt };

struct OsVersion {
  Platform platform = Platform::kOther;
  DWORD major = 0;
  DWORD minor = 0;
  bool wow64 = false;
};

// The codes that stored files and callers know; they grow with each release.
enum OsVersionCode : int {
  kOsUnknown = 0,
  kOsWin95 = 1,
  kOsWin98 = 2,
  kOsNt4 = 3,
  kOsWinMe = 4,
  kOsWin2000 = 5,
  kOsWinXp = 6,
  kOsServer2003 = 7,
  kOsVista = 8,
  kOsWin7 = 9,
  kOsLater = 100,
};
// The highest code that an "or later" test still counts.
inline constexpr int kOsLastLaterCode = 109;

// Without `allow_later`, a version after Windows 7 is not recognised.
int OsVersionCode(const OsVersion& version, bool allow_later);
// Whether `code` is `wanted`, or with `or_later` anything from it up to the last later code.
bool IsOsVersionCode(int code, int wanted, bool or_later);
bool HasSysnative(const OsVersion& version);

// The only caller of GetVersionExA.
OsVersion CurrentOsVersion();
// Asked once per process.
const OsVersion& CachedOsVersion();

int QwGetOsVersionCode(bool allow_later);
inline int QwGetOsVersion() { return QwGetOsVersionCode(false); }
inline int QwGetOsVersionEx() { return QwGetOsVersionCode(true); }
int QwGetOsVersionCached();

bool QwIsWin2000(bool or_later);
bool QwIsWinXP(bool or_later);
bool QwIsVista(bool or_later);
bool QwIsWin7(bool or_later);

// Records why when Windows can't answer.
bool QwIsWow64();
// Whether the "Sysnative" alias of the 64-bit system directory exists for this process.
bool QwHasSysnative();

bool QwIsNT();
bool QwIs9x();
bool QwIsWin98();
