// WMI through its scripting objects: WQL queries on the local machine, and the conversion of the
// values of the objects they return into the texts and CIM types of a report.
#pragma once

#include "cross/util/base/win32.h"

#include <wbemdisp.h>

#include <functional>

#include "cross/util/text/qx_str.h"
#include "cross/util/text/string_set.h"
#include "report/issue_document.h"

// What ExecQuery is asked: return at once, and hand the objects over while they come.
inline constexpr long kWmiReturnImmediately = 16;

// The value text and, in `type`, the CIM type name; both empty for a type a report can't show.
QxStr QxVariantToCimText(const VARIANT& value, QxStr& type);
// The same, with an array of VARIANTs joined by ", ". Its type is that of its last element.
QxStr QxVariantArrayToText(const VARIANT& value, QxStr& type);

struct QxWmiBinding {
  QxStr name;
  QxStr value;
};
// The named property's value when it gives a text, else "Name" with the given value, or with the
// class name when that is empty too.
QxWmiBinding QxWmiKeyBinding(ISWbemObject* object, const QxStr& class_name, const QxStr& key_name,
                             const QxStr& key_value);

// One property's value: into the instance when there is one, else into `text`. S_FALSE for a
// property without a value.
HRESULT QxWmiReadProperties(ISWbemProperty& property, QxCimInstance* instance, QxStr* text);
HRESULT QxWmiAddProperties(ISWbemProperty& property, QxCimInstance& instance);
HRESULT QxWmiCollectValues(ISWbemProperty& property, QxStr& text);

// Calls `visit` for each property of the set, in its order, until one fails.
HRESULT QxWmiForEachProperty(ISWbemPropertySet& properties,
                             const std::function<HRESULT(ISWbemProperty&)>& visit);

// Every property of the object that gives a text, into the instance. What was added before a
// failure stays.
HRESULT QxWmiReadObject(ISWbemObject& object, QxCimInstance& instance);
HRESULT QxWmiReadPropertySet(ISWbemPropertySet& properties, QxCimInstance& instance);

// One text for the object: its first value as a path, then each further value in parentheses.
HRESULT QxWmiCollectPaths(ISWbemObject& object, QxStrSet& texts);
HRESULT QxWmiCollectPropertySet(ISWbemPropertySet& properties, QxStrSet& texts);

// Runs the query on the local machine's default namespace and calls `visit` for every object it
// returns, until one fails. The first failure, WMI's or the visit's, is the result.
HRESULT QxWmiQuery(const QxStr& query, long flags,
                   const std::function<HRESULT(ISWbemObject&)>& visit);

// One text for each object that the query returns; false when WMI failed on the way, the texts
// found until then staying in the set.
bool QxWmiExecQuery(const QxStr& query, QxStrSet& texts);
