#include "cross/util/config/sid.h"

#include "cross/util/config/user_identity.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/system/os_version.h"

std::optional<Bytes> QwGetAccountSid(const QxStr& account) {
  DWORD sid_size = 0;
  DWORD domain_size = 0;
  SID_NAME_USE use;
  if (LookupAccountNameA(nullptr, account.c_str(), nullptr, &sid_size, nullptr, &domain_size,
                         &use) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
    QxRaiseLastError();
    return std::nullopt;
  }
  Bytes sid(sid_size);
  QxStr domain;
  if (!LookupAccountNameA(nullptr, account.c_str(), sid.data(), &sid_size,
                          domain.GetBuffer(domain_size), &domain_size, &use)) {
    QxRaiseLastError();
    return std::nullopt;
  }
  return sid;
}

std::optional<QxStr> QwSidToText(PSID sid) {
  if (!sid || !IsValidSid(sid)) return std::nullopt;
  const SID_IDENTIFIER_AUTHORITY& authority = *GetSidIdentifierAuthority(sid);
  const BYTE* value = authority.Value;
  QxStr text = "S-1-";
  if (value[0] != 0 || value[1] != 0) {
    text += QxStr::Format("0x%02hx%02hx%02hx%02hx%02hx%02hx", USHORT{value[0]}, USHORT{value[1]},
                          USHORT{value[2]}, USHORT{value[3]}, USHORT{value[4]}, USHORT{value[5]});
  } else {
    const ULONG number =
        ULONG{value[5]} | ULONG{value[4]} << 8 | ULONG{value[3]} << 16 | ULONG{value[2]} << 24;
    text += QxStr::Format("%lu", number);
  }
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  for (DWORD index = 0; index < count; ++index) {
    text += QxStr::Format("-%lu", *GetSidSubAuthority(sid, index));
  }
  return text;
}

std::optional<QxStr> QwGetAccountSidText(const QxStr& account) {
  if (!QwIsNT()) {
    const std::size_t backslash = account.ReverseFind('\\');
    const std::string_view name =
        backslash == kNotFound ? account.View() : account.View().substr(backslash + 1);
    return QxStr(CutToLength(name, MAX_PATH));
  }
  std::optional<Bytes> sid = QwGetAccountSid(account);
  if (!sid) return std::nullopt;
  return QwSidToText(sid->data());
}
