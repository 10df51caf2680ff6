// The registry-pattern scanner and the WMI query that the enumeration commands call.
#pragma once

#include <vector>

#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/string_set.h"

// TODO: switch to the registry-pattern scanner's QxRegScanPattern once it lands in
// collect/sources/. Fills the instance template once for each registry match, as XML texts.
bool QxRegScanPattern(const QxStr& host, const QxStr& user, const QxKVList& attributes,
                      const QxStr& instance_template, std::vector<QxStr>& results);

// TODO: switch to the WMI code's QxWmiExecQuery once it lands in collect/sources/. The first
// property of every object that the query gives.
bool QxWmiExecQuery(const QxStr& query, QxStrSet& values);
