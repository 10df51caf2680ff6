#include "cross/util/diagnostics/error_list.h"

#include <ranges>

#include "cross/util/base/per_thread.h"
#include "cross/util/text/url_accounts.h"

QxErrList& QxGetThreadErrors() {
  static PerThread<QxErrList> lists;
  return lists.Get();
}

void QxPushError(DWORD code, QxStr text) {
  QxGetThreadErrors().push_back({code, QwHideUrlAccounts(text)});
}

std::optional<QxErr> QxGetLastError(Informational informational) {
  for (const QxErr& error : QxGetThreadErrors() | std::views::reverse) {
    if (informational == Informational::kInclude || !QxIsInformationalError(error.code)) {
      return error;
    }
  }
  return std::nullopt;
}

std::optional<QxErr> QxPopOldestError() {
  QxErrList& errors = QxGetThreadErrors();
  if (errors.empty()) return std::nullopt;
  QxErr oldest = std::move(errors.front());
  errors.pop_front();
  return oldest;
}

std::unique_ptr<QxErrPosition> QxErrEnumBegin() { return std::make_unique<QxErrPosition>(); }

std::optional<QxErr> QxErrEnumNext(QxErrPosition* position) {
  const QxErrList& errors = QxGetThreadErrors();
  if (!position || position->next >= errors.size()) return std::nullopt;
  return errors[position->next++];
}
