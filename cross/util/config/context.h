// The per-thread context: who the user is, which provider is served and where its server and
// directories are. A thread that has none reads the context of the first thread that had one.
#pragma once

#include "cross/util/base/win32.h"

#include <map>
#include <optional>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// The section of identity and directories; "Paths" and any other come from the configuration file.
inline constexpr char kContextSection[] = "ZkcContext";
inline constexpr char kDefaultProviderId[] = "default";

enum class ReplaceSections { kNo, kYes };

class ZkcContext {
 public:
  // A new context serves the default provider and the thread's user.
  ZkcContext() { Init(); }
  // A copy takes the copying thread's user.
  ZkcContext(const ZkcContext& other) : sections_(other.sections_) { Init(); }
  ZkcContext(ZkcContext&&) = default;
  ZkcContext& operator=(ZkcContext&&) = default;

  // Adds the sections that are missing; those that are there are replaced, or merged key by key.
  void Merge(const QxKVListMap& sections, Overwrite values, ReplaceSections replace);

  // Empty when the section or the key is missing.
  QxStr GetValue(std::string_view section, std::string_view key) const;
  QxStr GetContextValue(std::string_view key) const { return GetValue(kContextSection, key); }
  // Does nothing when the section is missing.
  void SetValue(std::string_view section, const QxStr& key, const QxStr& value);

  const QxKVListMap& GetSections() const { return sections_; }

 private:
  void Init();

  QxKVListMap sections_;
};

// The current thread's id in signed decimal.
QxStr ZkcGetThreadKey();

// These read the calling thread's context, else the default thread's; empty when neither exists.
QxStr ZkcGetSectionValue(std::string_view section, std::string_view key);
inline QxStr ZkcGetContextValue(std::string_view key) {
  return ZkcGetSectionValue(kContextSection, key);
}

// These write into the calling thread's context, which they make when the thread has none.
void ZkcSetSectionValue(std::string_view section, const QxStr& key, const QxStr& value);
inline void ZkcSetContextValue(const QxStr& key, const QxStr& value) {
  ZkcSetSectionValue(kContextSection, key, value);
}
void ZkcMergeContext(const QxKVListMap& sections, Overwrite values, ReplaceSections replace);

// Stores the context as the calling thread's, replacing what it had. The first context ever
// stored makes its thread the default thread.
void ZkcStoreContext(ZkcContext context);
bool ZkcHasThreadContext();

// Holds the lock of every context, which is recursive, so that a bootstrap is seen whole.
class ZkcContextLock {
 public:
  ZkcContextLock();
  ZkcContextLock(const ZkcContextLock&) = delete;
  ZkcContextLock& operator=(const ZkcContextLock&) = delete;
  ~ZkcContextLock();
};

// Every context of the process, and the thread whose context serves threads without one.
struct ZkcContextTable {
  std::map<DWORD, ZkcContext> contexts;
  std::optional<DWORD> default_thread;
};
// Puts another table in place and gives back the one that was there, so that a test can start
// from a process in which no thread has a context.
ZkcContextTable ZkcExchangeContextTable(ZkcContextTable table);

void ZkcSetContextUserName(const QxStr& name);
// The "UserName", else the identity's user, which is stored.
QxStr ZkcGetUserName();
// The "OSUserName", else the process's account (SYSTEM's when that can't be read), stored.
QxStr ZkcGetOSUserName();
// The registry root of the user's settings, HKEY_CURRENT_USER unless the context names another.
HKEY ZkcGetUserRoot();
// A root as "HKCU" holds it: the handle's value in signed decimal.
QxStr ZkcFormatUserRoot(HKEY root);

// ANSI when the context's "Encoding" is "MB", else UTF-8: the encoding of the files written.
Encoding ZkcGetEncoding();

// The current user's SID text, looked up once per context; empty when it can't be found.
QxStr QwGetCurrentUserSid();
