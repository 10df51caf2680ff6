#include "control/web/method_frame.h"

#include <algorithm>

#include "cross/util/diagnostics/error_info.h"

bool ArgumentsFit(const Inputs& inputs) {
  return std::all_of(inputs.texts.begin(), inputs.texts.end(),
                     [&](BSTR text) { return SysStringLen(text) <= inputs.limit; });
}

Args ConvertArguments(const Inputs& inputs) {
  Args args;
  args.reserve(inputs.texts.size());
  for (const BSTR text : inputs.texts) args.push_back(QxBSTRToAnsi(text));
  return args;
}

HRESULT ZkcMakeResult(HRESULT result, bool error_exceptions) {
  if (error_exceptions) return QxErrorsToHResult(result, Informational::kSkip);
  return QxGetErrorCount() > 0 ? S_FALSE : S_OK;
}
