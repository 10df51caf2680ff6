// The registered DLL's control on a browser's page, which the machine's lock list allows or not.
#include "cross/util/com/bstr.h"
#include "cross/util/com/com_ptr.h"
#include "resources/qxmirel.h"
#include "tests/e2e/agent_stand_in.h"
#include "tests/e2e/registered_dll.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"
#include "tests/support/test_site.h"

namespace {

constexpr DWORD kInternetZone = 3;

class HostedPage : public testing::Test {
 protected:
  struct Apartment {
    Apartment() { CoInitialize(nullptr); }
    ~Apartment() { CoUninitialize(); }
  } apartment_;
  const RegisteredDll dll_;
  // Made before the test's registry, since COM finds the agent in the real one.
  const StandInAgent agent_;
  const TestRegistry registry_;
};

TEST_F(HostedPage, GivesARefusedPageNeitherTheContextNorTheAgent) {
  SetRegString(HKEY_LOCAL_MACHINE, "Software\\Vantrell\\Security", "PluginLock",
               "https://help.example");
  const struct {
    const char* page;
    HRESULT answer;
  } cases[] = {
      {"https:other.example", E_ACCESSDENIED},
      {"https:help.example", S_OK},
  };
  for (const auto& c : cases) {
    TestSite site(c.page, kInternetZone);
    ComPtr<IZkcCaseloomCtl> control;
    ASSERT_EQ(control.Create(L"VNTL.Caseloom", CLSCTX_INPROC_SERVER), S_OK);
    site.Host(control.Get());
    EXPECT_EQ(control->SetIdentity(MakeBstr(L"chosen").Get()), c.answer) << c.page;
    EXPECT_EQ(control->EnableCmdTarget(VARIANT_TRUE), c.answer) << c.page;
    EXPECT_EQ(static_cast<bool>(agent_.GetTarget()), c.answer == S_OK) << c.page;
    EXPECT_EQ(control->EnableCmdTarget(VARIANT_FALSE), c.answer) << c.page;
  }
}

}  // namespace
