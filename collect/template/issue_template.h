// A new issue's template run, as the control asks for it.
#pragma once

#include "collect/sysinfo/summary.h"
#include "collect/sysinfo/sys_info_collection.h"
#include "cross/util/text/qx_str.h"

// Runs the template over the summary and the tree into the issue file, and packs the files that
// the template marked for upload beside it. Why nodes failed goes to the trace.
bool QxRunIssueTemplate(const QxStr& template_path, QxSysInfoCollection& tree,
                        const QxStr& issue_path, const QxIssueSummary& summary);
