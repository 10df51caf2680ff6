#include "transport/https/request_flags.h"

#include <map>
#include <mutex>

#include "cross/util/base/critical_section.h"

namespace {

struct FlagsTable {
  CriticalSection lock;
  std::map<DWORD, DWORD> flags;
};

FlagsTable& GetTable() {
  static FlagsTable table;
  return table;
}

}  // namespace

bool QxGetHttpsRequestFlags(DWORD& flags) {
  FlagsTable& table = GetTable();
  const std::scoped_lock guard(table.lock);
  const auto found = table.flags.find(GetCurrentThreadId());
  flags = found == table.flags.end() ? kDefaultHttpsRequestFlags : found->second;
  return found != table.flags.end();
}

void QxSetHttpsRequestFlags(DWORD flags) {
  FlagsTable& table = GetTable();
  const std::scoped_lock guard(table.lock);
  table.flags[GetCurrentThreadId()] = flags;
}

void QxSetHttpsCacheWrite(bool allowed) {
  DWORD flags;
  QxGetHttpsRequestFlags(flags);
  QxSetHttpsRequestFlags(allowed ? flags & ~INTERNET_FLAG_NO_CACHE_WRITE
                                 : flags | INTERNET_FLAG_NO_CACHE_WRITE);
}
