// The thread's error list as a script sees it: one text, COM error information and an HRESULT.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/diagnostics/error_list.h"
#include "cross/util/keyvalue/stream.h"

// One "(01)code=text" line for each error, newest first.
void QxWriteErrors(QxStream& stream);

// Makes that text the thread's COM error information, and returns the number of errors.
std::size_t QxPublishErrorInfo(const IID* interface_id = nullptr, const char* source = nullptr);

// Publishes the list and clears it. A success with errors pending becomes E_FAIL, or S_FALSE when
// they are all informational and those are to be skipped.
HRESULT QxErrorsToHResult(HRESULT result, Informational informational);
