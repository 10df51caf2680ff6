// The server accounts that the agent stores per protocol and host, found for a URL. The HTTP
// locations ask on a 401 answer, and each new Internet connection asks for its server.
#pragma once

#include <atomic>
#include <map>
#include <optional>
#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/base/critical_section.h"
#include "cross/util/text/qx_str.h"

// The agent's section of the user's settings, whose subkey "Accounts" holds one binary value per
// account: named by its account key, the DES-CBC ciphertext of user name, line feed, password.
inline constexpr char kAccountsSection[] = "Qor Agent";
inline constexpr char kAccountsSubkey[] = "Accounts";
// Longer values are no account of the agent's, and are skipped.
inline constexpr std::size_t kMaxBinarySetting = 4096;
// The buffers that user name and password, and the account key, were read into.
inline constexpr std::size_t kMaxAccountText = MAX_PATH - 1;

struct QxAccount {
  QxStr user;
  QxStr password;
};

using QxBinarySettings = std::map<QxStr, Bytes, iTCHAR_less>;

// The REG_BINARY values of a subkey of a section ("General" when none) of the user's settings;
// values of other types, and those too large to read, are left out. False when the key won't open.
bool QxReadBinarySettings(const QxStr& section, const QxStr& subkey, QxBinarySettings& values);

// None when the data does not decipher. Plain text without a line feed gives an empty account.
std::optional<QxAccount> QxDecodeAccount(ByteView data);

// The protocol and host part of a URL, such as "https:\\host:8443".
QxStr QxAccountKeyFromUrl(std::string_view url);

// Read from the registry at the first look-up, and kept: later changes are not seen.
class QxAccountStore {
 public:
  // Adds the accounts of the section, an account already there keeping its first value. Always
  // true: a store without accounts is a store all the same. Once a store is loaded, look-ups read
  // it without a lock, so it is loaded again only while no other thread looks up.
  bool Load(const QxStr& section);
  // Loads the agent's section first, once.
  std::optional<QxAccount> Find(std::string_view url);

 private:
  CriticalSection load_lock_;
  std::atomic<bool> loaded_ = false;
  std::map<QxStr, QxAccount, iTCHAR_less> accounts_;
};

QxAccountStore& QxGetAccountStore();
inline bool QxLoadAccounts(const QxStr& section) { return QxGetAccountStore().Load(section); }

class QxAuthenticationMgr {
 public:
  explicit QxAuthenticationMgr(QxAccountStore& store = QxGetAccountStore()) : store_(store) {}
  virtual ~QxAuthenticationMgr() = default;

  // The account for a URL, or for an account key itself.
  std::optional<QxAccount> GetCredentials(std::string_view url) const { return store_.Find(url); }

 private:
  QxAccountStore& store_;
};
