// QxWshCaseloom, the object that a template's scripts see as "Caseloom": it creates COM objects
// for them and gathers the markup they write for the report.
#pragma once

#include "cross/util/base/win32.h"

#include <ocidl.h>

#include <string_view>

#include "cross/util/com/com_object.h"
#include "cross/util/text/qx_str.h"
#include "resources/qxmirel.h"

// Put in front of every text that Write appends, so that the output can be told from other text.
inline constexpr std::string_view kScriptOutputMarker =
    "{:::3E9A5C71-2B84-4F0D-9A63-C18E7D2F05B9:::}";

// The dispatch ids that the object answers itself. Scripts reach it only as a named item, so the
// type library's ids are never asked for.
enum QxWshDispatchId : DISPID {
  kWshCreateObject = 0,
  kWshWrite = 1,
};

class QxWshCaseloom final
    : public ComObject<IWshCaseloom, ISupportErrorInfo, IConnectionPointContainer> {
 public:
  QxWshCaseloom() : ComObject(nullptr) {}

  // What the script wrote, each piece behind the output marker.
  const QxStr& GetOutput() const { return output_; }

  // IDispatch. The object describes itself by name alone: it hands out no type information.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                             DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                      VARIANT* result, EXCEPINFO* exception, UINT* argument_error) override;

  // IWshCaseloom.
  STDMETHODIMP CreateObject(BSTR prog_id, IDispatch** result) override;
  STDMETHODIMP Write(BSTR text) override;

  // ISupportErrorInfo.
  STDMETHODIMP InterfaceSupportsErrorInfo(REFIID iid) override;

  // IConnectionPointContainer, with no connection points.
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 private:
  void* FindInterface(REFIID iid) override;
  HRESULT WriteArgument(const VARIANT& argument);

  QxStr output_;
};

// The output without the markers that Write put in it: the markup itself.
QxStr QxStripScriptOutputMarkers(std::string_view output);
