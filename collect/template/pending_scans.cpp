#include "collect/template/pending_scans.h"

bool QxRegScanPattern(const QxStr&, const QxStr&, const QxKVList&, const QxStr&,
                      std::vector<QxStr>&) {
  return false;
}

bool QxWmiExecQuery(const QxStr&, QxStrSet&) { return false; }
