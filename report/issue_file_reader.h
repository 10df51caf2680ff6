// Reading a CIM-XML issue file into an issue document.
#pragma once

#include "cross/util/text/qx_str.h"
#include "report/issue_document.h"

inline constexpr int kIssueReadOk = 0;
inline constexpr int kIssueReadFailed = 3;

// On failure the error text says why, and the document keeps what was read before the fault.
int QxReadIssueFile(const QxStr& path, QxIssueDocument& document, QxStr& error);
