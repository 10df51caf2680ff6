// Whether the machine has two kinds of device, for the template's device queries.
#pragma once

bool QxHasCdRomDrive();
// A root hub counts when its driver names a maker.
bool QxHasUsbRootHub();
