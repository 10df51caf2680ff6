#include "control/web/web_ctl_impl.h"

#include "cross/util/com/com_object.h"
#include "tests/support/test.h"

namespace {

// The base alone, on a page whose verdict the test chooses, with one method that uploads.
class StandInControl final : public ComObject<ZkcWebCtlImpl<IZkcWebCtl>> {
 public:
  StandInControl() : ComObject(nullptr, IDS_MODULE_VERSION, "stand_in") {}

  HRESULT Upload(const SavedError& answer, VARIANT_BOOL* sent) {
    return CallKeepingUpload({}, sent, [&](const Args&) {
      SaveError(answer);
      *sent = VARIANT_TRUE;
      return S_OK;
    });
  }

  bool allowed = true;

 protected:
  void* FindInterface(REFIID iid) override {
    return FindComInterface<ComInterface<IZkcWebCtl>, ComInterface<IDispatch, IZkcWebCtl>>(this,
                                                                                           iid);
  }
  bool IsSiteAllowed() override { return allowed; }
  bool OnSetIdentity(const QxStr&) override { return true; }
};

TEST(WebCtlImpl, KeepsTheSavedErrorOfAnUploadFromARefusedPage) {
  auto* control = new StandInControl;
  VARIANT_BOOL sent = VARIANT_FALSE;
  ASSERT_EQ(control->Upload({200, "stored"}, &sent), S_OK);

  control->allowed = false;
  EXPECT_EQ(control->Upload({500, "refused page"}, &sent), E_ACCESSDENIED);
  long code = 0;
  EXPECT_EQ(control->GetLastError(&code), E_ACCESSDENIED);

  control->allowed = true;
  EXPECT_EQ(control->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 200);
  Bstr message;
  EXPECT_EQ(control->GetLastErrorMsg(message.Put()), S_OK);
  EXPECT_EQ(QxBSTRToAnsi(message.Get()), "stored");

  // The next upload's answer replaces it, even one that fails before it sends.
  ASSERT_EQ(control->Upload({201, "again"}, &sent), S_OK);
  EXPECT_EQ(control->Upload({0, ""}, &sent), S_OK);
  EXPECT_EQ(control->GetLastError(&code), S_OK);
  EXPECT_EQ(code, 0);
  control->GetInnerUnknown()->Release();
}

}  // namespace
