#include "control/registry/registry_methods.h"

#include "collect/sources/registry_calls.h"
#include "control/caseloom/qx_caseloom.h"
#include "cross/util/com/class_factory.h"
#include "tests/support/stand_in_service.h"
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

LSTATUS RefuseKey(HKEY, std::string_view, REGSAM, HKEY*, QwRegView) { return ERROR_ACCESS_DENIED; }
LSTATUS RefuseDeletion(HKEY, std::string_view, QwRegView) { return ERROR_ACCESS_DENIED; }

TEST_F(RegistryThroughTheControl, WhatWindowsRefusesTheRepairServiceDoes) {
  // Windows refuses every change, as it does a user without the rights.
  RegistryCalls& calls = QxRegistryCalls();
  calls.create_key = RefuseKey;
  calls.open_key = RefuseKey;
  calls.delete_key = RefuseDeletion;
  const QxStr provider = NewProviderId();
  context_.Set("ProviderId", provider);
  const auto set = [&] {
    VARIANT_BOOL done = VARIANT_FALSE;
    control_->SetRegValueEx(MakeBstr(L"HKLM").Get(), MakeBstr(L"\\SOFTWARE\\Locked").Get(),
                            MakeBstr(L"Count").Get(), MakeBstr(L"REG_DWORD").Get(),
                            MakeBstr(L"7").Get(), &done);
    return done;
  };
  const auto remove = [&](const wchar_t* name) {
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(control_->RegistryDelete(MakeBstr(L"HKLM").Get(), MakeBstr(L"SOFTWARE\\Locked").Get(),
                                       MakeBstr(name).Get(), &done),
              S_OK);
    return done;
  };
  {
    const StandInService service(provider, "pipe");
    EXPECT_EQ(set(), VARIANT_TRUE);
    EXPECT_EQ(remove(L"Count"), VARIANT_TRUE);
    EXPECT_EQ(remove(L""), VARIANT_TRUE);
    const std::vector<RequestFields> requests = service.Requests();
    ASSERT_EQ(requests.size(), 3u);
    const struct {
      const char* command;
      const char* target;
      const char* name;
    } expected[] = {{"2", "0", "Count"}, {"3", "0", "Count"}, {"3", "1", ""}};
    for (std::size_t i = 0; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].at("command"), expected[i].command) << i;
      EXPECT_EQ(requests[i].at("target"), expected[i].target) << i;
      EXPECT_EQ(requests[i].at("key"), "SOFTWARE\\Locked") << i;
      EXPECT_EQ(requests[i].at("name"), expected[i].name) << i;
    }
    EXPECT_EQ(requests[0].at("data"), "07000000");
  }
  // Without the service nothing is done, and only the setting says so.
  EXPECT_EQ(set(), VARIANT_FALSE);
  EXPECT_EQ(remove(L"Count"), VARIANT_FALSE);
  QxRegistryCalls() = {};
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
