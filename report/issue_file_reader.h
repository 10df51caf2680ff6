// Reading a CIM-XML issue file into an issue document, and one CIM instance out of any XML tree.
#pragma once

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_tree.h"
#include "report/issue_document.h"

inline constexpr int kIssueReadOk = 0;
inline constexpr int kIssueReadFailed = 3;

// On failure the error text says why, and the document keeps what was read before the fault.
int QxReadIssueFile(const QxStr& path, QxIssueDocument& document, QxStr& error);

// The element is a VALUE.OBJECTWITHPATH, or an INSTANCE that gives only a class and properties.
// Only an INSTANCE given alone must hold a property.
int QxReadCimInstance(const QwXMLNode& element, QxCimInstance& instance, QxStr& error);
