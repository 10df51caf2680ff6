/*
 * Turns the thread's error list into text, COM error information and a result code, each function
 * building on the one before it.
 */
#include "cross/util/com/error_info.h"

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/keyvalue/kv_list.h"

void QxWriteErrors(QxStream& stream) {
  QxKVList lines;
  std::size_t number = QxGetErrorCount();
  for (const QxErr& error : QxGetThreadErrors()) {
    // Numbered down from the total: of three errors the first line gets (03), the last (01).
    lines.AddValue(QxStr::Format("(%02zu)%ld", number--, error.code), error.text);
  }
  lines.Write(stream);
}

std::size_t QxPublishErrorInfo(const IID* interface_id, const char* source) {
  ComPtr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(info.Put()))) {
    QxStream description;
    QxWriteErrors(description);
    info->SetDescription(QxAnsiToBSTR(description.GetText()).Get());
    if (interface_id) info->SetGUID(*interface_id);
    if (source) info->SetSource(QxAnsiToBSTR(source).Get());
    SetErrorInfo(0, info.As<IErrorInfo>().Get());
  }
  return QxGetErrorCount();
}

HRESULT QxErrorsToHResult(HRESULT result, Informational informational) {
  if (QxPublishErrorInfo() > 0 && SUCCEEDED(result)) {
    result = QxGetLastError(informational) ? E_FAIL : S_FALSE;
  }
  // Cleared only now, because the choice between E_FAIL and S_FALSE still reads the pending
  // errors.
  QxClearErrors();
  return result;
}
