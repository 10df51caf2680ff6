// The calling thread's error list. A function that fails records why and returns false or nothing;
// the method frame turns the list into an HRESULT.
#pragma once

#include "cross/util/base/win32.h"

#include <deque>
#include <memory>
#include <optional>

#include "cross/util/diagnostics/error_codes.h"
#include "cross/util/text/qx_str.h"

struct QxErr {
  DWORD code;
  QxStr text;
};

// Oldest first.
using QxErrList = std::deque<QxErr>;

QxErrList& QxGetThreadErrors();

inline std::size_t QxGetErrorCount() { return QxGetThreadErrors().size(); }
inline void QxClearErrors() { QxGetThreadErrors().clear(); }

// Appends a record with no text look-up, no trace and no limit; like every error text, it
// holds no URL's account.
void QxPushError(DWORD code, QxStr text);

enum class Informational { kInclude, kSkip };

std::optional<QxErr> QxGetLastError(Informational informational = Informational::kInclude);
std::optional<QxErr> QxPopOldestError();

// A walk over the thread's errors from the oldest. It survives errors being added, but not removed.
struct QxErrPosition {
  std::size_t next = 0;
};

std::unique_ptr<QxErrPosition> QxErrEnumBegin();
// None at the end, and for a null position.
std::optional<QxErr> QxErrEnumNext(QxErrPosition* position);
inline void QxErrEnumEnd(std::unique_ptr<QxErrPosition>& position) { position.reset(); }

// Remembers the list's length, to learn whether the calls that follow recorded anything.
class ErrorMark {
 public:
  bool HasNewErrors() const { return QxGetErrorCount() > count_; }
  void DiscardNewErrors() const {
    if (HasNewErrors()) QxGetThreadErrors().resize(count_);
  }

 private:
  std::size_t count_ = QxGetErrorCount();
};
