// Issue macros: "%Class::Instance::Property%" in a text stands for one property value of an issue
// report. An instance "?" takes the class's first instance, and "*" all of them.
#pragma once

#include <string_view>

#include "cross/util/keyvalue/macro.h"
#include "cross/util/text/qx_str.h"
#include "report/issue_document.h"

// Each macro of the text replaced by its value, URL-encoded when `url_encode` is set. Empty when
// the file can't be read or the text holds no issue macro.
bool QxExpandIssueMacros(const QxStr& path, const QxStr& text, QxStr& out, bool url_encode);

// Adds each issue macro of the text to the set, with an empty value.
bool QxCollectIssueMacros(std::string_view text, QxContextMacro& macros);

bool QxIsIssueMacro(std::string_view token);

// Index 0 is the class, 1 the instance, 2 the property. False for an empty one.
bool QxGetIssueMacroPart(std::string_view token, int index, QxStr& part);

// Gives every macro of the set its value from the document; a macro that names nothing stands
// for itself.
bool QxResolveIssueMacros(const QxIssueDocument& document, QxContextMacro& macros, bool url_encode);
