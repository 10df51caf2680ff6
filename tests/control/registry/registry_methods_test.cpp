#include "control/registry/registry_methods.h"

#include "control/caseloom/qx_caseloom.h"
#include "cross/util/com/class_factory.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

TEST(RegistryMethods, ShowEachTypeOfDataAsText) {
  const DWORD all_ones = MAXDWORD;
  const std::string binary(2000, '\xAB');
  EXPECT_EQ(QxFormatRegValue(REG_DWORD, {reinterpret_cast<const std::uint8_t*>(&all_ones), 4}),
            "4294967295");
  EXPECT_EQ(QxFormatRegValue(REG_DWORD, AsBytes("\x07")), "7");
  EXPECT_EQ(QxFormatRegValue(REG_MULTI_SZ, AsBytes(std::string_view("a\0b\0\0", 5))), "a\nb");
  EXPECT_EQ(QxFormatRegValue(REG_EXPAND_SZ, AsBytes(std::string_view("%TEMP%\0", 7))), "%TEMP%");
  EXPECT_EQ(QxFormatRegValue(REG_BINARY, AsBytes("\x01\xfe")), "01 FE ");
  EXPECT_EQ(QxFormatRegValue(REG_BINARY, AsBytes(binary)).GetLength(), 1364u * 3);
}

class RegistryThroughTheControl : public testing::Test {
 protected:
  RegistryThroughTheControl() {
    CoInitialize(nullptr);
    EXPECT_EQ(ClassFactory<QxCaseloom>::Get().CreateInstance(nullptr, __uuidof(IZkcCaseloomCtl),
                                                             control_.PutVoid()),
              S_OK);
  }
  ~RegistryThroughTheControl() override {
    control_.Reset();
    CoUninitialize();
  }

  QxStr Get(const wchar_t* root, const wchar_t* key, const wchar_t* name, bool any_key) {
    Bstr data;
    const HRESULT result = any_key
                               ? control_->GetRegValueEx(MakeBstr(root).Get(), MakeBstr(key).Get(),
                                                         MakeBstr(name).Get(), data.Put())
                               : control_->GetRegValue(MakeBstr(root).Get(), MakeBstr(key).Get(),
                                                       MakeBstr(name).Get(), data.Put());
    EXPECT_EQ(result, S_OK);
    return QxBSTRToAnsi(data.Get());
  }

  const TestContext context_;
  const TestRegistry registry_;
  ComPtr<IZkcCaseloomCtl> control_;
};

TEST_F(RegistryThroughTheControl, ReadsAndWritesTheProductsKeysAndAnyOther) {
  SetRegString(HKEY_CURRENT_USER, "Software\\Vantrell\\Settings", "Color", "blue");
  EXPECT_EQ(Get(L"HKCU", L"\\\\Settings", L"Color", false), "blue");
  Bstr data;
  EXPECT_EQ(control_->GetRegValue(MakeBstr(L"hkcu").Get(), MakeBstr(L"Settings").Get(),
                                  MakeBstr(L"Color").Get(), data.Put()),
            E_INVALIDARG);

  VARIANT_BOOL set = VARIANT_FALSE;
  EXPECT_EQ(control_->SetRegValue(MakeBstr(L"HKCU").Get(), MakeBstr(L"/Settings").Get(),
                                  MakeBstr(L"Shape").Get(), MakeBstr(L"round").Get(), &set),
            S_OK);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(GetRegString(HKEY_CURRENT_USER, "Software\\Vantrell\\Settings", "Shape"), "round");

  EXPECT_EQ(control_->SetRegValueEx(MakeBstr(L"HKCU").Get(), MakeBstr(L"\\Other\\Place").Get(),
                                    MakeBstr(L"Count").Get(), MakeBstr(L"reg_dword").Get(),
                                    MakeBstr(L"12abc").Get(), &set),
            S_OK);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(Get(L"HKCU", L"Other\\Place", L"Count", true), "12");
  EXPECT_EQ(control_->SetRegValueEx(MakeBstr(L"HKCU").Get(), MakeBstr(L"Other").Get(),
                                    MakeBstr(L"Count").Get(), MakeBstr(L"REG_BINARY").Get(),
                                    MakeBstr(L"1").Get(), &set),
            E_INVALIDARG);

  EXPECT_EQ(control_->RegistryDelete(MakeBstr(L"HKCU").Get(), MakeBstr(L"Other\\Place").Get(),
                                     MakeBstr(L"Count").Get(), &set),
            S_OK);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_EQ(Get(L"HKCU", L"Other\\Place", L"Count", true), "");
  EXPECT_EQ(control_->RegistryDelete(MakeBstr(L"HKCU").Get(), MakeBstr(L"Other\\Place").Get(),
                                     nullptr, &set),
            S_OK);
  EXPECT_EQ(set, VARIANT_TRUE);
  EXPECT_FALSE(RegKey::Open(HKEY_CURRENT_USER, "Other\\Place", KEY_READ));
  EXPECT_EQ(control_->RegistryDelete(MakeBstr(L"HKCU").Get(), nullptr, nullptr, &set), S_OK);
  EXPECT_EQ(set, VARIANT_FALSE);
}

TEST_F(RegistryThroughTheControl, TellsWhatTheAgentKnows) {
  Bstr sections;
  EXPECT_EQ(control_->GetZKCAgentInfo(nullptr, nullptr, sections.Put()), S_OK);
  EXPECT_TRUE(QxBSTRToAnsi(sections.Get()).MatchNoCase("*info*"))
      << QxBSTRToAnsi(sections.Get()).c_str();
  Bstr resident;
  EXPECT_EQ(control_->GetZKCAgentInfo(MakeBstr(L"Dynamics").Get(), MakeBstr(L"isresident").Get(),
                                      resident.Put()),
            S_OK);
  EXPECT_EQ(QxBSTRToAnsi(resident.Get()), "false");
  Bstr user;
  EXPECT_EQ(control_->GetUserName(user.Put()), S_OK);
  EXPECT_FALSE(QxBSTRToAnsi(user.Get()).IsEmpty());
}

}  // namespace
