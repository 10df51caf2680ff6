#include "collect/sources/wsh_caseloom.h"

#include <olectl.h>

#include <new>

#include "cross/util/com/boundary.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/com/variant.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"

namespace {

constexpr char kCreateObjectName[] = "CreateObject";
constexpr char kWriteName[] = "Write";

// What EnumConnectionPoints hands out: the object has no connection points to walk.
class EmptyConnectionPoints final : public ComObject<IEnumConnectionPoints> {
 public:
  EmptyConnectionPoints() : ComObject(nullptr) {}

  STDMETHODIMP Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    if (fetched) *fetched = 0;
    if (count > 0 && !points) return E_POINTER;
    return count == 0 ? S_OK : S_FALSE;
  }
  STDMETHODIMP Skip(ULONG count) override { return count == 0 ? S_OK : S_FALSE; }
  STDMETHODIMP Reset() override { return S_OK; }
  STDMETHODIMP Clone(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) EmptyConnectionPoints;
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  void* FindInterface(REFIID iid) override {
    return FindComInterface<ComInterface<IEnumConnectionPoints>>(this, iid);
  }
};

// Only the first argument counts, and a call without one is answered as if it had the wrong type.
const VARIANT* FirstArgument(const DISPPARAMS* parameters) {
  return parameters && parameters->cArgs > 0 && parameters->rgvarg ? &parameters->rgvarg[0]
                                                                   : nullptr;
}

}  // namespace

void* QxWshCaseloom::FindInterface(REFIID iid) {
  return FindComInterface<ComInterface<IWshCaseloom>, ComInterface<IDispatch, IWshCaseloom>,
                          ComInterface<ISupportErrorInfo>, ComInterface<IConnectionPointContainer>>(
      this, iid);
}

STDMETHODIMP QxWshCaseloom::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  // The type library's ids are not the ones that Invoke answers, so its description would mislead.
  *count = 0;
  return S_OK;
}

STDMETHODIMP QxWshCaseloom::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return DISP_E_BADINDEX;
}

STDMETHODIMP QxWshCaseloom::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (count == 0) return S_OK;
  if (!names || !names[0] || !ids) return E_POINTER;
  const QxStr name(names[0]);
  if (EqualsNoCase(name, kCreateObjectName)) {
    ids[0] = kWshCreateObject;
  } else if (EqualsNoCase(name, kWriteName)) {
    ids[0] = kWshWrite;
  } else {
    return E_NOTIMPL;
  }
  return S_OK;
}

STDMETHODIMP QxWshCaseloom::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO*, UINT*) {
  return GuardBoundary([&]() -> HRESULT {
    const VARIANT* const argument = FirstArgument(parameters);
    if (!argument) return DISP_E_MEMBERNOTFOUND;
    switch (id) {
      case kWshCreateObject: {
        if (argument->vt != VT_BSTR) return DISP_E_MEMBERNOTFOUND;
        // A failed creation reaches the script as a null object, not as an error.
        ComPtr<IDispatch> created;
        CreateObject(argument->bstrVal, created.Put());
        // The result comes uninitialised from some callers, so it is written, never cleared.
        if (result) {
          result->vt = VT_DISPATCH;
          result->pdispVal = created.Detach();
        }
        return S_OK;
      }
      case kWshWrite: return WriteArgument(*argument);
      default: return DISP_E_MEMBERNOTFOUND;
    }
  });
}

HRESULT QxWshCaseloom::WriteArgument(const VARIANT& argument) {
  if (argument.vt == VT_BSTR) return Write(argument.bstrVal);
  if (argument.vt != (VT_BYREF | VT_VARIANT) || !argument.pvarVal) return DISP_E_MEMBERNOTFOUND;
  Variant text;
  HRESULT outcome = VariantCopy(&text, argument.pvarVal);
  if (SUCCEEDED(outcome) && text.vt != VT_BSTR)
    outcome = VariantChangeType(&text, &text, 0, VT_BSTR);
  return FAILED(outcome) ? outcome : Write(text.bstrVal);
}

STDMETHODIMP QxWshCaseloom::CreateObject(BSTR prog_id, IDispatch** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  CLSID class_id;
  const HRESULT found = CLSIDFromProgID(prog_id ? prog_id : L"", &class_id);
  if (FAILED(found)) return found;
  return CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                          IID_IDispatch, reinterpret_cast<void**>(result));
}

STDMETHODIMP QxWshCaseloom::Write(BSTR text) {
  return GuardBoundary([&] {
    (output_ += kScriptOutputMarker) += QxBSTRToAnsi(text);
    return S_OK;
  });
}

STDMETHODIMP QxWshCaseloom::InterfaceSupportsErrorInfo(REFIID) { return S_OK; }

STDMETHODIMP QxWshCaseloom::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = new (std::nothrow) EmptyConnectionPoints;
  return *points ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP QxWshCaseloom::FindConnectionPoint(REFIID, IConnectionPoint** point) {
  if (point) *point = nullptr;
  return CONNECT_E_NOCONNECTION;
}

QxStr QxStripScriptOutputMarkers(std::string_view output) {
  QxStr markup(output);
  QwStrReplace(markup, kScriptOutputMarker, "", Occurrences::kAll, Case::kMatch);
  return markup;
}
