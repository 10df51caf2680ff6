// IDispatch for a dual interface, answered from the module's type library.
#pragma once

#include "cross/util/base/win32.h"

#include <oaidl.h>

#include "cross/util/com/com_ptr.h"
#include "cross/util/com/type_library.h"

// Turns a failure that a method returned, with the error information it set, into the exception
// that a script engine shows with its description.
HRESULT ReportDispatchException(HRESULT result, EXCEPINFO* exception);

template <class Interface>
class DispatchImpl : public Interface {
 public:
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }

  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    ComPtr<ITypeInfo> info = GetModuleTypeInfo(__uuidof(Interface));
    if (!info) return TYPE_E_CANTLOADLIBRARY;
    *out = info.Detach();
    return S_OK;
  }

  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    const ComPtr<ITypeInfo> info = GetModuleTypeInfo(__uuidof(Interface));
    if (!info) return TYPE_E_CANTLOADLIBRARY;
    return info->GetIDsOfNames(names, count, ids);
  }

  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* parameters, VARIANT* result,
                      EXCEPINFO* exception, UINT* argument_error) override {
    const ComPtr<ITypeInfo> info = GetModuleTypeInfo(__uuidof(Interface));
    if (!info) return TYPE_E_CANTLOADLIBRARY;
    // What a method publishes belongs to this call alone.
    SetErrorInfo(0, nullptr);
    const HRESULT outcome = info->Invoke(static_cast<Interface*>(this), id, flags, parameters,
                                         result, exception, argument_error);
    return ReportDispatchException(outcome, exception);
  }
};
