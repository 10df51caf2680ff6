/*
 * Keeps a context of named sections for each thread that has stored one, in a single table behind
 * a recursive lock. Reads use the calling thread's context or else the default thread's, while
 * writes go to the calling thread's own, which is made first if need be. The getters for user
 * names, registry root and SID build on this: they look for a stored value, work it out when it is
 * empty, and store it for the next call.
 */
#include "cross/util/config/context.h"

#include <mutex>
#include <utility>

#include "cross/util/base/critical_section.h"
#include "cross/util/config/sid.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kUserNameKey[] = "UserName";
constexpr char kOSUserNameKey[] = "OSUserName";
constexpr char kUserRootKey[] = "HKCU";
constexpr char kSidKey[] = "SID";
constexpr char kEncodingKey[] = "Encoding";
constexpr char kProviderIdKey[] = "ProviderId";
constexpr char kAnsiEncoding[] = "MB";

// The table is read and changed only while the lock beside it is held.
struct Contexts {
  CriticalSection lock;
  ZkcContextTable table;
};

// Made at first use, which C++ makes safe from two threads at once.
Contexts& GetContexts() {
  static Contexts contexts;
  return contexts;
}

// Under the lock. The calling thread's context, else none.
ZkcContext* FindOwnContext(ZkcContextTable& table) {
  const auto found = table.contexts.find(GetCurrentThreadId());
  // This points into the map, so it must not be used once the lock is released: another thread
  // could then exchange the table.
  return found == table.contexts.end() ? nullptr : &found->second;
}

// Under the lock. The calling thread's context, made when it has none.
ZkcContext& GetOwnContext(ZkcContextTable& table) {
  if (ZkcContext* own = FindOwnContext(table)) return *own;
  // What a copy's Init would give it, but before the caller's value, which so stays.
  ZkcContext fresh;
  QxStr user;
  QwGetUserName(user);
  fresh.SetValue(kContextSection, kUserNameKey, user);
  // Storing it this way also makes the thread the default one if there is none yet. It takes the
  // lock that the caller already holds, which works only because that lock is recursive.
  ZkcStoreContext(std::move(fresh));
  return *FindOwnContext(table);
}

}  // namespace

void ZkcContext::Init() {
  QxStr user;
  QwGetUserName(user);
  // A copied context has the section already: its user is replaced, and the insertion below leaves
  // its provider id alone. A new context has no section, so it gets the provider id but no user
  // yet.
  if (const auto own = sections_.find(kContextSection); own != sections_.end()) {
    own->second.SetValue(kUserNameKey, user);
  }
  sections_.try_emplace(kContextSection, QxKVList{{kProviderIdKey, kDefaultProviderId}});
}

void ZkcContext::Merge(const QxKVListMap& sections, Overwrite values, ReplaceSections replace) {
  for (const auto& [name, section] : sections) {
    // A name that is already there makes this insert nothing and return the existing section. A
    // missing section is copied whole, whatever the two options say.
    const auto [own, added] = sections_.try_emplace(name, section);
    if (added) continue;
    if (replace == ReplaceSections::kYes) {
      own->second = section;
    } else {
      own->second.Merge(section, values);
    }
  }
}

QxStr ZkcContext::GetValue(std::string_view section, std::string_view key) const {
  return sections_.GetValue(section, key).value_or("");
}

void ZkcContext::SetValue(std::string_view section, const QxStr& key, const QxStr& value) {
  if (const auto own = sections_.find(section); own != sections_.end()) {
    own->second.SetValue(key, value);
  }
}

ZkcContextLock::ZkcContextLock() { GetContexts().lock.lock(); }
ZkcContextLock::~ZkcContextLock() { GetContexts().lock.unlock(); }

QxStr ZkcGetThreadKey() { return QxStr::Format("%ld", static_cast<long>(GetCurrentThreadId())); }

QxStr ZkcGetSectionValue(std::string_view section, std::string_view key) {
  const ZkcContextLock lock;
  ZkcContextTable& table = GetContexts().table;
  // A thread's own context hides the default one entirely: a key missing from it reads as empty
  // and isn't sought there.
  if (const ZkcContext* own = FindOwnContext(table)) return own->GetValue(section, key);
  if (!table.default_thread) return {};
  const auto found = table.contexts.find(*table.default_thread);
  return found == table.contexts.end() ? QxStr() : found->second.GetValue(section, key);
}

void ZkcSetSectionValue(std::string_view section, const QxStr& key, const QxStr& value) {
  const ZkcContextLock lock;
  GetOwnContext(GetContexts().table).SetValue(section, key, value);
}

void ZkcMergeContext(const QxKVListMap& sections, Overwrite values, ReplaceSections replace) {
  const ZkcContextLock lock;
  GetOwnContext(GetContexts().table).Merge(sections, values, replace);
}

void ZkcStoreContext(ZkcContext context) {
  const ZkcContextLock lock;
  ZkcContextTable& table = GetContexts().table;
  // Set by the first store only, and kept until the table is exchanged.
  if (!table.default_thread) table.default_thread = GetCurrentThreadId();
  // Moved, not copied: a copy would take this thread's user in place of the one just set.
  table.contexts.insert_or_assign(GetCurrentThreadId(), std::move(context));
}

bool ZkcHasThreadContext() {
  const ZkcContextLock lock;
  return FindOwnContext(GetContexts().table) != nullptr;
}

ZkcContextTable ZkcExchangeContextTable(ZkcContextTable table) {
  const ZkcContextLock lock;
  // The default thread is part of the table, so after an empty table is put in, the next store
  // chooses it anew.
  return std::exchange(GetContexts().table, std::move(table));
}

void ZkcSetContextUserName(const QxStr& name) { ZkcSetContextValue(kUserNameKey, name); }

QxStr ZkcGetUserName() {
  QxStr name = ZkcGetContextValue(kUserNameKey);
  // The value read may be the default thread's, but the one stored goes to the calling thread,
  // which thereby gains a context if it had none.
  if (name.IsEmpty()) {
    QwGetUserName(name);
    ZkcSetContextUserName(name);
  }
  return name;
}

QxStr ZkcGetOSUserName() {
  QxStr name = ZkcGetContextValue(kOSUserNameKey);
  if (name.IsEmpty()) {
    name = QwGetProcessUserName().value_or("");
    if (name.IsEmpty()) name = QwGetSystemAccountName();
    ZkcSetContextValue(kOSUserNameKey, name);
  }
  return name;
}

QxStr ZkcFormatUserRoot(HKEY root) {
  // HKEY_CURRENT_USER is 0x80000001 as a 32-bit number and is written as -2147483647.
  return QxStr::Format("%ld", static_cast<long>(reinterpret_cast<LONG_PTR>(root)));
}

HKEY ZkcGetUserRoot() {
  QxStr text = ZkcGetContextValue(kUserRootKey);
  if (text.IsEmpty()) {
    text = ZkcFormatUserRoot(HKEY_CURRENT_USER);
    ZkcSetContextValue(kUserRootKey, text);
  }
  // Widening with the sign matches how the predefined roots are defined, so -2147483647 gives
  // HKEY_CURRENT_USER back in a 64-bit process too.
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(ParseLong(text)));
}

Encoding ZkcGetEncoding() {
  return EqualsNoCase(ZkcGetContextValue(kEncodingKey), kAnsiEncoding) ? Encoding::kAnsi
                                                                       : Encoding::kUtf8;
}

QxStr QwGetCurrentUserSid() {
  QxStr sid = ZkcGetContextValue(kSidKey);
  if (sid.IsEmpty()) {
    // The token's own domain: QwGetUserDomain's "unknown" for none would name no account.
    const std::optional<TokenAccount> token = QwGetTokenAccount();
    const QxStr domain = token ? token->domain : QxStr();
    const QxStr user = ZkcGetOSUserName();
    sid = QwGetAccountSidText(domain.IsEmpty() ? user : domain + '\\' + user).value_or("");
    // A failed lookup isn't stored, so the next call tries again.
    if (!sid.IsEmpty()) ZkcSetContextValue(kSidKey, sid);
  }
  return sid;
}
