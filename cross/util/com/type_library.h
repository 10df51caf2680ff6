// The type library that this module carries as its resource, for dispatch and registration.
#pragma once

#include "cross/util/base/win32.h"

#include <oaidl.h>

#include "cross/util/com/com_ptr.h"

// The description of one interface of the library; empty when it has none or the library can't
// be loaded. Loaded once and shared.
ComPtr<ITypeInfo> GetModuleTypeInfo(REFGUID interface_id);

// Registration under HKEY_CLASSES_ROOT, with the module's path as the library's file.
HRESULT RegisterModuleTypeLib();
HRESULT UnregisterModuleTypeLib();
