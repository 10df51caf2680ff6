#include "collect/sources/wmi_query.h"

#include <utility>
#include <vector>

#include "collect/template/temp_parser.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/com_object.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/com/variant.h"
#include "cross/util/xml/xml_tree.h"
#include "tests/support/fact_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

Variant Text(const wchar_t* text) { return Variant(MakeBstr(text)); }
Variant Typed(VARTYPE type, auto assign) {
  Variant value;
  value.vt = type;
  assign(value);
  return value;
}

// Texts, and empty elements for null.
Variant Array(std::vector<const wchar_t*> texts) {
  SAFEARRAY* const array = SafeArrayCreateVector(VT_VARIANT, 0, texts.size());
  for (LONG index = 0; index < static_cast<LONG>(texts.size()); ++index) {
    Variant element = texts[index] ? Text(texts[index]) : Variant();
    SafeArrayPutElement(array, &index, &element);
  }
  Variant value;
  value.vt = VT_ARRAY | VT_VARIANT;
  value.parray = array;
  return value;
}

// Stand-ins for what WMI scripting hands out, as far as the property walk asks them.
template <class Interface>
class FakeDispatch : public ComObject<Interface> {
 public:
  FakeDispatch() : ComObject<Interface>(nullptr) {}
  STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    return E_NOTIMPL;
  }

 private:
  void* FindInterface(REFIID iid) override {
    return FindComInterface<ComInterface<Interface>, ComInterface<IDispatch, Interface>>(this, iid);
  }
};

class FakeProperty final : public FakeDispatch<ISWbemProperty> {
 public:
  FakeProperty(const wchar_t* name, Variant value, HRESULT read = S_OK)
      : name_(name), value_(std::move(value)), read_(read) {}
  STDMETHODIMP get_Value(VARIANT* value) override {
    return FAILED(read_) ? read_ : VariantCopy(value, &value_);
  }
  STDMETHODIMP put_Value(VARIANT*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Name(BSTR* name) override {
    *name = MakeBstr(name_).Detach();
    return S_OK;
  }
  STDMETHODIMP get_IsLocal(VARIANT_BOOL*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Origin(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP get_CIMType(WbemCimtypeEnum*) override { return E_NOTIMPL; }
  STDMETHODIMP get_Qualifiers_(ISWbemQualifierSet**) override { return E_NOTIMPL; }
  STDMETHODIMP get_IsArray(VARIANT_BOOL*) override { return E_NOTIMPL; }

 private:
  const wchar_t* name_;
  Variant value_;
  HRESULT read_;
};

class FakeItems final : public ComObject<IEnumVARIANT> {
 public:
  explicit FakeItems(const std::vector<Variant>& items) : ComObject(nullptr), items_(items.size()) {
    for (std::size_t index = 0; index < items.size(); ++index)
      VariantCopy(&items_[index], const_cast<Variant*>(&items[index]));
  }
  STDMETHODIMP Next(ULONG, VARIANT* item, ULONG* fetched) override {
    if (next_ == items_.size()) return S_FALSE;
    VariantCopy(item, &items_[next_++]);
    if (fetched) *fetched = 1;
    return S_OK;
  }
  STDMETHODIMP Skip(ULONG) override { return E_NOTIMPL; }
  STDMETHODIMP Reset() override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

 private:
  void* FindInterface(REFIID iid) override {
    return FindComInterface<ComInterface<IEnumVARIANT>>(this, iid);
  }
  std::vector<Variant> items_;
  std::size_t next_ = 0;
};

class FakePropertySet final : public FakeDispatch<ISWbemPropertySet> {
 public:
  explicit FakePropertySet(std::vector<Variant> items) : items_(std::move(items)) {}
  STDMETHODIMP get__NewEnum(IUnknown** items) override {
    *items = static_cast<IEnumVARIANT*>(new FakeItems(items_));
    return S_OK;
  }
  STDMETHODIMP Item(BSTR, LONG, ISWbemProperty**) override { return E_NOTIMPL; }
  STDMETHODIMP get_Count(LONG*) override { return E_NOTIMPL; }
  STDMETHODIMP Add(BSTR, WbemCimtypeEnum, VARIANT_BOOL, LONG, ISWbemProperty**) override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Remove(BSTR, LONG) override { return E_NOTIMPL; }

 private:
  std::vector<Variant> items_;
};

// An item of a collection that holds the property.
Variant Item(const wchar_t* name, Variant value, HRESULT read = S_OK) {
  Variant item;
  item.vt = VT_DISPATCH;
  item.pdispVal = static_cast<ISWbemProperty*>(new FakeProperty(name, std::move(value), read));
  return item;
}

// What a test reads of an instance that WMI's objects made.
struct Made {
  QxStr host;
  std::vector<QxStr> namespaces;
  QxStr className;
  QxStr keyName;
  QxStr keyValue;
};

class Wmi : public testing::Test {
 protected:
  Wmi() { CoInitialize(nullptr); }
  ~Wmi() override { CoUninitialize(); }
};

TEST_F(Wmi, ValuesBecomeCimTexts) {
  const struct {
    Variant value;
    const char* text;
    const char* type;
  } cases[] = {
      {Typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }), "false", "boolean"},
      {Typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), "true", "boolean"},
      {Typed(VT_R8, [](VARIANT& v) { v.dblVal = 1.5; }), "1.500000", "real64"},
      {Typed(VT_R4, [](VARIANT& v) { v.fltVal = 0.25f; }), "0.250000", "real32"},
      {Typed(VT_I2, [](VARIANT& v) { v.iVal = -1; }), "-1", "sint16"},
      {Typed(VT_UI1, [](VARIANT& v) { v.bVal = 200; }), "200", "uint8"},
      {Typed(VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }), "4000000000", "uint32"},
      {Typed(VT_I1, [](VARIANT& v) { v.cVal = -5; }), "-5", "sint8"},
      {Typed(VT_NULL, [](VARIANT&) {}), "", ""},
      {Typed(VT_I8, [](VARIANT& v) { v.llVal = 7; }), "", ""},
      {Typed(VT_BSTR, [](VARIANT& v) { v.bstrVal = nullptr; }), "", "string"},
      {Text(L"caf\u00e9"), "caf\xE9", "string"},
      {Array({L"a", L"b", L"c"}), "a, b, c", "string"},
      {Array({L"a", nullptr, L"b"}), "a, , b", "string"},
      {Array({nullptr, nullptr, L"a"}), "a", "string"},
      {Array({L"a", nullptr}), "a, ", ""},
      {Array({}), "", ""},
  };
  for (const auto& entry : cases) {
    QxStr type = "stale";
    EXPECT_EQ(QxVariantArrayToText(entry.value, type), entry.text) << entry.text;
    EXPECT_EQ(type, entry.type) << entry.text;
  }
}

TEST_F(Wmi, PropertyWalkAddsWhatGivesTextUntilAPropertyFails) {
  Variant flag = Typed(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; });
  std::vector<Variant> items;
  items.push_back(Item(L"Caption", Text(L"first")));
  items.push_back(Item(L"Empty", Text(L"")));
  items.push_back(Item(L"Nothing", Typed(VT_NULL, [](VARIANT&) {})));
  items.push_back(Variant(5L));  // not a property: passed over
  items.push_back(Item(L"CAPTION", Text(L"second")));
  Variant flag_item = Item(L"Flag", std::move(flag));
  items.push_back(Typed(VT_BYREF | VT_VARIANT, [&](VARIANT& v) { v.pvarVal = &flag_item; }));
  items.push_back(Item(L"Broken", Text(L"x"), E_ACCESSDENIED));
  items.push_back(Item(L"After", Text(L"never")));
  const ComPtr<ISWbemPropertySet> set =
      ComPtr<ISWbemPropertySet>::Adopt(new FakePropertySet(std::move(items)));

  QxCimInstance instance;
  EXPECT_EQ(QxWmiReadPropertySet(*set.Get(), instance), E_ACCESSDENIED);
  ASSERT_EQ(instance.properties.size(), 2u);
  EXPECT_EQ(instance.FindProperty("Caption")->value, "first");
  EXPECT_EQ(instance.FindProperty("Flag")->value, "true");
  EXPECT_EQ(instance.FindProperty("Flag")->type, "boolean");
}

TEST_F(Wmi, ApplicationTextIsThePathWithTheNumberAfterIt) {
  std::vector<Variant> items;
  items.push_back(Item(L"ExecutablePath", Text(L"D:\\tools\\x.exe")));
  items.push_back(Item(L"ProcessId", Variant(12L)));
  const ComPtr<ISWbemPropertySet> set =
      ComPtr<ISWbemPropertySet>::Adopt(new FakePropertySet(std::move(items)));
  QxStrSet texts;
  EXPECT_EQ(QxWmiCollectPropertySet(*set.Get(), texts), S_OK);
  ASSERT_EQ(texts.GetCount(), 1u);
  EXPECT_EQ(*texts.begin(), "D:\\tools\\x.exe (12)");
}

// The query and the key binding against the machine's own WMI.
TEST_F(Wmi, WqlBlocksMakeInstancesOrEndQuietly) {
  const TestContext context;
  const auto tree = MakeFactTree({});
  QxIssueSummary summary;
  summary.hostName = "host";
  const auto run = [&](const char* body) {
    CKlTempParser parser(*tree, summary);
    QwXMLTree script;
    EXPECT_TRUE(script.LoadBuffer(std::string("<SCRIPT LANG=\"WQL\">") + body + "</SCRIPT>",
                                  XmlTrim::kYes));
    const bool result = parser.RunWqlScript(script.GetRoot());
    std::vector<Made> made;
    for (const auto& instance : parser.GetDocument().GetInstances()) {
      made.push_back({instance->host, instance->namespaces, instance->className, instance->keyName,
                      instance->keyValue});
    }
    return std::pair(result, made);
  };

  EXPECT_FALSE(run("<class>SELECT * FROM Win32_OperatingSystem</class>").first);

  const auto [failed, none] =
      run("<CLASS CLASSNAME=\"A\">this is no query</CLASS>"
          "<CLASS CLASSNAME=\"B\">SELECT * FROM Win32_OperatingSystem</CLASS>");
  EXPECT_TRUE(failed);
  EXPECT_TRUE(none.empty());

  const auto [ran, bound] =
      run("<CLASS NAMESPACE=\"root/elsewhere\" CLASSNAME=\"Os\" KEYBINDINGNAME=\"Caption\">"
          "SELECT * FROM Win32_OperatingSystem</CLASS>");
  EXPECT_TRUE(ran);
  ASSERT_FALSE(bound.empty());
  EXPECT_EQ(bound[0].host, "host");
  EXPECT_EQ(bound[0].namespaces, std::vector<QxStr>{"root/elsewhere"});
  EXPECT_EQ(bound[0].className, "Os");
  EXPECT_EQ(bound[0].keyName, "Caption");
  EXPECT_FALSE(bound[0].keyValue.IsEmpty());

  const struct {
    const char* attributes;
    const char* key_value;
  } defaults[] = {{"KEYBINDINGNAME=\"NoSuchProperty\" KEYBINDINGVALUE=\"fixed\"", "fixed"},
                  {"KEYBINDINGNAME=\"NoSuchProperty\"", "Os"},
                  {"", "Os"}};
  for (const auto& entry : defaults) {
    const auto [result, made] = run((std::string("<CLASS CLASSNAME=\"Os\" ") + entry.attributes +
                                     ">SELECT * FROM Win32_OperatingSystem</CLASS>")
                                        .c_str());
    ASSERT_FALSE(made.empty()) << entry.attributes;
    EXPECT_EQ(made[0].keyName, "Name");
    EXPECT_EQ(made[0].keyValue, entry.key_value);
  }
}

}  // namespace
