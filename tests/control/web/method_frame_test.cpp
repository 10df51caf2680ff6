#include "control/web/method_frame.h"

#include "cross/util/diagnostics/errors.h"
#include "tests/support/test.h"

namespace {

TEST(MethodFrame, LimitsArgumentsInUtf16Units) {
  const Bstr at_limit = MakeBstr(std::wstring(kMaxArgumentLength, L'x'));
  const Bstr over_limit = MakeBstr(std::wstring(kMaxArgumentLength + 1, L'x'));
  EXPECT_TRUE(ArgumentsFit({at_limit.Get(), nullptr}));
  EXPECT_FALSE(ArgumentsFit({nullptr, over_limit.Get()}));
  EXPECT_FALSE(ArgumentsFit({nullptr, {at_limit.Get(), kMaxPathArgumentLength}}));
  EXPECT_TRUE(ArgumentsFit({{over_limit.Get(), kMaxArgumentLength + 1}}));

  const Bstr with_zero = MakeBstr(std::wstring_view(L"ab\0cd", 5));
  EXPECT_EQ(ConvertArguments({with_zero.Get(), nullptr}), (Args{"ab", ""}));
}

TEST(MethodFrame, TurnsPendingErrorsIntoTheResult) {
  const struct {
    bool exceptions;
    std::vector<DWORD> pending;
    HRESULT given;
    HRESULT expected;
    std::size_t left;
  } cases[] = {
      {true, {}, S_OK, S_OK, 0},
      {true, {kErrCopyOnReboot, kErrSkippedOlderFile}, S_OK, S_FALSE, 0},
      {true, {kErrCopyOnReboot, kErrDecrypt}, S_OK, E_FAIL, 0},
      {true, {kErrDecrypt}, E_INVALIDARG, E_INVALIDARG, 0},
      {false, {}, E_FAIL, S_OK, 0},
      {false, {kErrDecrypt}, S_OK, S_FALSE, 1},
      {false, {kErrCopyOnReboot}, E_FAIL, S_FALSE, 1},
  };
  for (const auto& c : cases) {
    QxClearErrors();
    // Each text's one argument, where it takes one.
    for (const DWORD code : c.pending) QxRaiseError(code, "setup.exe");
    EXPECT_EQ(ZkcMakeResult(c.given, c.exceptions), c.expected) << c.pending.size();
    EXPECT_EQ(QxGetErrorCount(), c.left);
  }
  QxClearErrors();
}

}  // namespace
