#include "collect/machine/machine.h"

#include "cross/util/diagnostics/errors.h"

// TODO: run the command line as a QxJob, reading its error file, once command jobs are built.
bool QxMachine::Execute(const QxStr& /*command_line*/, const QxStr* /*path_argument*/,
                        DWORD /*options*/, const QxStr* /*stdout_file*/,
                        const QxStr* /*stderr_file*/) {
  QxRaiseSystemError(ERROR_CALL_NOT_IMPLEMENTED);
  return false;
}
