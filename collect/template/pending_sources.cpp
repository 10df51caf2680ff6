#include "collect/template/pending_sources.h"

// TODO: remove with the script host's QxRunScript.
bool QxRunScript(const CLSID& /*engine*/, const QxStr& /*text*/, QxStr& output, QxStr& error) {
  output.Empty();
  error = "The script host is not available in this build";
  return false;
}
