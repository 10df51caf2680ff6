// The entry points of Windows' cabinet writer and reader. Cabinet.dll is not among the DLLs that
// Windows maps from its own folder whatever the search order says, so it is bound from the system
// folder at first use rather than imported, which would look for it beside the DLL first.
#pragma once

#include "cross/util/base/win32.h"

#include <fci.h>
#include <fdi.h>

struct CabinetCalls {
  decltype(FCICreate)* fci_create = nullptr;
  decltype(FCIAddFile)* fci_add_file = nullptr;
  decltype(FCIFlushCabinet)* fci_flush_cabinet = nullptr;
  decltype(FCIDestroy)* fci_destroy = nullptr;
  decltype(FDICreate)* fdi_create = nullptr;
  decltype(FDIIsCabinet)* fdi_is_cabinet = nullptr;
  decltype(FDICopy)* fdi_copy = nullptr;
  decltype(FDIDestroy)* fdi_destroy = nullptr;
};

// Bound once for the process. None when the library or one of its entry points is missing, which
// makes every cabinet operation fail as one whose writer or reader can't be made.
const CabinetCalls* QxCabinetCalls();
