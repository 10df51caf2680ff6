#include "collect/sources/wmi_query.h"

#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/com/variant.h"
#include "cross/util/system/system_path_map.h"
#include "cross/util/text/file_time.h"

namespace {

constexpr wchar_t kLocatorProgId[] = L"WBemScripting.SWbemLocator";
constexpr wchar_t kLocalMachine[] = L".";
constexpr wchar_t kQueryLanguage[] = L"WQL";
constexpr char kDefaultKeyName[] = "Name";
constexpr char kArraySeparator[] = ", ";

// A call that succeeds may still leave its out pointer empty; both count as WMI failing. The
// pointer is taken by reference, so that it is read only once the call has filled it.
template <class Interface>
HRESULT Checked(HRESULT result, const ComPtr<Interface>& out) {
  return FAILED(result) ? result : out ? S_OK : E_POINTER;
}

// The dispatch pointer that an enumerated item holds, directly or through a reference.
IDispatch* ItemDispatch(const VARIANT& item) {
  if (item.vt == VT_DISPATCH) return item.pdispVal;
  if (item.vt == (VT_BYREF | VT_VARIANT) && item.pvarVal && item.pvarVal->vt == VT_DISPATCH) {
    return item.pvarVal->pdispVal;
  }
  return nullptr;
}

// Walks a collection one item at a time, giving `visit` each item that is an `Interface`.
template <class Interface>
HRESULT ForEachItem(IUnknown* enumerable, const std::function<HRESULT(Interface&)>& visit) {
  const ComPtr<IEnumVARIANT> items = ComPtr<IUnknown>(enumerable).As<IEnumVARIANT>();
  if (!items) return E_NOINTERFACE;
  for (;;) {
    Variant item;
    ULONG fetched = 0;
    const HRESULT next = items->Next(1, item.Put(), &fetched);
    if (next != S_OK) return FAILED(next) ? next : S_OK;
    IDispatch* const dispatch = ItemDispatch(item);
    if (!dispatch) continue;
    const ComPtr<Interface> object = ComPtr<IDispatch>(dispatch).As<Interface>();
    if (!object) continue;
    if (const HRESULT visited = visit(*object.Get()); FAILED(visited)) return visited;
  }
}

QxStr DateText(DATE date) {
  SYSTEMTIME time;
  if (!VariantTimeToSystemTime(date, &time)) return {};
  const QxFileTime utc(time);
  return utc.GetLocalDateText(DATE_SHORTDATE, nullptr, LOCALE_USER_DEFAULT) + ' ' +
         utc.GetLocalTimeText(0, nullptr, LOCALE_USER_DEFAULT);
}

}  // namespace

QxStr QxVariantToCimText(const VARIANT& value, QxStr& type) {
  switch (value.vt) {
    case VT_I2: type = "sint16"; return QxStr::Format("%d", value.iVal);
    case VT_I4: type = "sint32"; return QxStr::Format("%ld", value.lVal);
    case VT_R4: type = "real32"; return QxStr::Format("%f", static_cast<double>(value.fltVal));
    case VT_R8: type = "real64"; return QxStr::Format("%f", value.dblVal);
    case VT_DATE: type = "string"; return DateText(value.date);
    case VT_BSTR: type = "string"; return QxBSTRToAnsi(value.bstrVal);
    case VT_BOOL: type = "boolean"; return value.boolVal ? "true" : "false";
    case VT_I1: type = "sint8"; return QxStr::Format("%d", value.cVal);
    case VT_UI1: type = "uint8"; return QxStr::Format("%u", value.bVal);
    case VT_UI2: type = "uint16"; return QxStr::Format("%u", value.uiVal);
    case VT_UI4: type = "uint32"; return QxStr::Format("%lu", value.ulVal);
    case VT_INT: type = "sint32"; return QxStr::Format("%d", value.intVal);
    case VT_UINT: type = "uint32"; return QxStr::Format("%u", value.uintVal);
    default: type.Empty(); return {};
  }
}

QxStr QxVariantArrayToText(const VARIANT& value, QxStr& type) {
  if (value.vt != (VT_ARRAY | VT_VARIANT)) return QxVariantToCimText(value, type);
  type.Empty();
  QxStr text;
  LONG lower = 0;
  LONG upper = -1;
  if (!value.parray || FAILED(SafeArrayGetLBound(value.parray, 1, &lower)) ||
      FAILED(SafeArrayGetUBound(value.parray, 1, &upper))) {
    return text;
  }
  for (LONG index = lower; index <= upper; ++index) {
    Variant element;
    if (FAILED(SafeArrayGetElement(value.parray, &index, element.Put()))) break;
    if (!text.IsEmpty()) text += kArraySeparator;
    text += QxVariantToCimText(element, type);
  }
  return text;
}

QxWmiBinding QxWmiKeyBinding(ISWbemObject* object, const QxStr& class_name, const QxStr& key_name,
                             const QxStr& key_value) {
  if (object && !key_name.IsEmpty()) {
    ComPtr<ISWbemPropertySet> properties;
    ComPtr<ISWbemProperty> property;
    Variant value;
    if (SUCCEEDED(Checked(object->get_Properties_(properties.Put()), properties)) &&
        SUCCEEDED(
            Checked(properties->Item(QxAnsiToBSTR(key_name).Get(), 0, property.Put()), property)) &&
        SUCCEEDED(property->get_Value(value.Put()))) {
      QxStr type;
      QxStr text = QxVariantArrayToText(value, type);
      if (!text.IsEmpty()) return {key_name, std::move(text)};
    }
  }
  return {kDefaultKeyName, key_value.IsEmpty() ? class_name : key_value};
}

HRESULT QxWmiReadProperties(ISWbemProperty& property, QxCimInstance* instance, QxStr* text) {
  Variant value;
  if (const HRESULT read = property.get_Value(value.Put()); FAILED(read)) return read;
  if (value.vt == VT_EMPTY) return S_FALSE;
  QxStr type;
  QxStr converted = QxVariantArrayToText(value, type);
  if (converted.IsEmpty()) return S_OK;
  if (instance) {
    Bstr name;
    if (const HRESULT named = property.get_Name(name.Put()); FAILED(named)) return named;
    auto cim = std::make_unique<QxCimProperty>();
    cim->name = QxBSTRToAnsi(name.Get());
    cim->type = std::move(type);
    cim->value = std::move(converted);
    // A name that is there already, the case ignored, keeps its first value.
    instance->AddProperty(std::move(cim));
  } else if (text) {
    *text = std::move(converted);
  }
  return S_OK;
}

HRESULT QxWmiAddProperties(ISWbemProperty& property, QxCimInstance& instance) {
  return QxWmiReadProperties(property, &instance, nullptr);
}

HRESULT QxWmiCollectValues(ISWbemProperty& property, QxStr& text) {
  return QxWmiReadProperties(property, nullptr, &text);
}

HRESULT QxWmiForEachProperty(ISWbemPropertySet& properties,
                             const std::function<HRESULT(ISWbemProperty&)>& visit) {
  ComPtr<IUnknown> enumerable;
  const HRESULT got = Checked(properties.get__NewEnum(enumerable.Put()), enumerable);
  return FAILED(got) ? got : ForEachItem<ISWbemProperty>(enumerable.Get(), visit);
}

HRESULT QxWmiReadPropertySet(ISWbemPropertySet& properties, QxCimInstance& instance) {
  return QxWmiForEachProperty(
      properties, [&](ISWbemProperty& property) { return QxWmiAddProperties(property, instance); });
}

HRESULT QxWmiReadObject(ISWbemObject& object, QxCimInstance& instance) {
  ComPtr<ISWbemPropertySet> properties;
  const HRESULT got = Checked(object.get_Properties_(properties.Put()), properties);
  return FAILED(got) ? got : QxWmiReadPropertySet(*properties.Get(), instance);
}

HRESULT QxWmiCollectPropertySet(ISWbemPropertySet& properties, QxStrSet& texts) {
  QxStr text;
  int number = 0;
  const HRESULT walked = QxWmiForEachProperty(properties, [&](ISWbemProperty& property) {
    QxStr value;
    const HRESULT read = QxWmiCollectValues(property, value);
    if (FAILED(read)) return read;
    if (++number % 2 == 1) {
      text += value;
      // A 32-bit process reaches the 64-bit system folder only by its alias.
      if (std::optional<QxStr> mapped = QwSystem32ToSysnative(text, PathText::kSinglePath)) {
        text = std::move(*mapped);
      }
    } else {
      ((text += " (") += value) += ')';
    }
    return S_OK;
  });
  if (FAILED(walked)) return walked;
  texts.Add(std::move(text));
  return S_OK;
}

HRESULT QxWmiCollectPaths(ISWbemObject& object, QxStrSet& texts) {
  ComPtr<ISWbemPropertySet> properties;
  const HRESULT got = Checked(object.get_Properties_(properties.Put()), properties);
  return FAILED(got) ? got : QxWmiCollectPropertySet(*properties.Get(), texts);
}

HRESULT QxWmiQuery(const QxStr& query, long flags,
                   const std::function<HRESULT(ISWbemObject&)>& visit) {
  ComPtr<ISWbemLocator> locator;
  if (const HRESULT made = Checked(locator.Create(kLocatorProgId), locator); FAILED(made)) {
    return made;
  }
  // The template's namespace names what the report records, not where the query goes.
  const Bstr none = MakeBstr(L"");
  ComPtr<ISWbemServices> services;
  HRESULT result =
      locator->ConnectServer(MakeBstr(kLocalMachine).Get(), none.Get(), none.Get(), none.Get(),
                             none.Get(), none.Get(), 0, nullptr, services.Put());
  if (FAILED(result = Checked(result, services))) return result;
  ComPtr<ISWbemObjectSet> objects;
  result = services->ExecQuery(QxAnsiToBSTR(query).Get(), MakeBstr(kQueryLanguage).Get(), flags,
                               nullptr, objects.Put());
  if (FAILED(result = Checked(result, objects))) return result;
  ComPtr<IUnknown> enumerable;
  result = Checked(objects->get__NewEnum(enumerable.Put()), enumerable);
  return FAILED(result) ? result : ForEachItem<ISWbemObject>(enumerable.Get(), visit);
}

bool QxWmiExecQuery(const QxStr& query, QxStrSet& texts) {
  return SUCCEEDED(
      QxWmiQuery(query, 0, [&](ISWbemObject& object) { return QxWmiCollectPaths(object, texts); }));
}
