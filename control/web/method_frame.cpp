#include "control/web/method_frame.h"

#include <algorithm>

#include "cross/util/com/error_info.h"

bool ArgumentsFit(const Inputs& inputs) {
  return std::all_of(inputs.begin(), inputs.end(),
                     [](const Input& input) { return SysStringLen(input.text) <= input.limit; });
}

Args ConvertArguments(const Inputs& inputs) {
  Args args;
  args.reserve(inputs.size());
  for (const Input& input : inputs) args.push_back(QxBSTRToAnsi(input.text));
  return args;
}

HRESULT ZkcMakeResult(HRESULT result, bool error_exceptions) {
  if (error_exceptions) return QxErrorsToHResult(result, Informational::kSkip);
  return QxGetErrorCount() > 0 ? S_FALSE : S_OK;
}
