#include "tests/e2e/agent_stand_in.h"

#include "cross/util/com/bstr.h"
#include "cross/util/com/class_factory.h"
#include "cross/util/com/com_object.h"
#include "tests/support/test.h"
#include "tests/support/test_registry.h"

namespace {

constexpr char kProgIdKey[] = "ZkcAgent.Register";
constexpr wchar_t kClassId[] = L"{4E0C6A15-2B7D-4F38-9A61-0D5E8C3B7F29}";

// What the agent has heard, for the one stand-in that lives at a time.
struct Registrations {
  ComPtr<IZkcCmdTargetEx> target;
  QxStr key;
  int unregistrations = 0;
};
Registrations registrations;

class Registrar final : public ComObject<IZkcAgentRegister> {
 public:
  explicit Registrar(IUnknown* outer) : ComObject(outer) {}

  STDMETHODIMP Register(BSTR key, BSTR, IDispatch* control) override {
    registrations.key = QxBSTRToAnsi(key);
    registrations.target = ComPtr<IDispatch>(control).As<IZkcCmdTargetEx>();
    return S_OK;
  }
  STDMETHODIMP Unregister(BSTR, BSTR) override {
    registrations.target.Reset();
    ++registrations.unregistrations;
    return S_OK;
  }

 protected:
  void* FindInterface(REFIID iid) override {
    return FindComInterface<ComInterface<IZkcAgentRegister>>(this, iid);
  }
};

CLSID StandInClassId() {
  CLSID id{};
  CLSIDFromString(kClassId, &id);
  return id;
}

}  // namespace

StandInAgent::StandInAgent() {
  registrations = {};
  SetRegString(HKEY_CLASSES_ROOT, QxStr(kProgIdKey) + "\\CLSID", "", QxStr(kClassId));
  EXPECT_EQ(CoRegisterClassObject(StandInClassId(), &ClassFactory<Registrar>::Get(),
                                  CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_),
            S_OK);
}

StandInAgent::~StandInAgent() {
  CoRevokeClassObject(cookie_);
  registrations = {};
  DeleteRegTree(HKEY_CLASSES_ROOT, kProgIdKey);
}

ComPtr<IZkcCmdTargetEx> StandInAgent::GetTarget() const { return registrations.target; }
QxStr StandInAgent::GetKey() const { return registrations.key; }
int StandInAgent::GetUnregistrations() const { return registrations.unregistrations; }
