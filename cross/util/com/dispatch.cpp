#include "cross/util/com/dispatch.h"

HRESULT ReportDispatchException(HRESULT result, EXCEPINFO* exception) {
  // Failures of the dispatch itself, such as a wrong argument count, stay as they are.
  if (SUCCEEDED(result) || HRESULT_FACILITY(result) == FACILITY_DISPATCH || !exception) {
    return result;
  }
  // Without a description the engine's own text for the code says more than an empty one.
  ComPtr<IErrorInfo> info;
  if (GetErrorInfo(0, info.Put()) != S_OK) return result;
  *exception = {};
  exception->scode = result;
  info->GetDescription(&exception->bstrDescription);
  info->GetSource(&exception->bstrSource);
  return DISP_E_EXCEPTION;
}
