#include "control/caseloom/qx_caseloom.h"

#include "cross/util/config/bootstrap.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/system/user_hive.h"
#include "cross/util/system/user_identity.h"
#include "cross/util/text/command_line.h"
#include "transport/http/http_transport.h"
#include "transport/https/request_flags.h"

namespace {

constexpr char kExtensionKey[] = "zkc_kl";
constexpr char kHttpsCacheOption[] = "/httpscache";

}  // namespace

QxCaseloom::QxCaseloom(IUnknown* outer) : ComObject(outer, IDS_MODULE_VERSION, kExtensionKey) {
  // Pages may let HTTPS responses be cached on the thread that first made a control.
  static const bool once = [] {
    QxInitHttpTransport();
    QxSetHttpsCacheWrite(true);
    return true;
  }();
  static_cast<void>(once);
  // The context's user is the one who runs the process.
  if (QxStr user; QwGetUserName(user)) QwSetCurrentUser(user);
}

QxCaseloom::~QxCaseloom() {
  if (IsRegistered()) EnableCmdTarget(VARIANT_FALSE);
  // A session that the page never ended is dropped unwritten; the issue stays a cabinet.
  session_.Discard();
  issues_.PackPendingIssues();
  QxClearErrors();
}

void* QxCaseloom::FindInterface(REFIID iid) {
  return FindComInterface<ComInterface<IZkcCaseloomCtl>, ComInterface<IObjectWithSite>,
                          ComInterface<IOleInPlaceObject, IOleInPlaceObjectWindowless>,
                          ComInterface<IOleInPlaceObjectWindowless>, ComInterface<IZkcWebCtl>,
                          ComInterface<IDispatch, IZkcCaseloomCtl>, ComInterface<IObjectSafety>,
                          ComInterface<IZkcCmdTarget>, ComInterface<IZkcCmdTargetEx>>(this, iid);
}

bool QxCaseloom::OnSetIdentity(const QxStr& identity) {
  return ZkcInitContext(identity, {}, {}, true);
}

HRESULT QxCaseloom::OnExtension(const QxStr& options, BSTR* /*result*/) {
  if (options.IsEmpty()) return S_OK;
  if (options.GetLength() >= kMaxCommandLineCharacters) return E_INVALIDARG;
  const std::vector<QxStr> arguments = QwSplitCommandLine(options).arguments;
  for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
    if (argument->CompareNoCase(kHttpsCacheOption) != 0) continue;
    if (++argument == arguments.end()) break;
    if (argument->CompareNoCase("enable") == 0) QxSetHttpsCacheWrite(true);
    if (argument->CompareNoCase("disable") == 0) QxSetHttpsCacheWrite(false);
  }
  return S_OK;
}

STDMETHODIMP QxCaseloom::Notify(DWORD, DWORD, DWORD, DWORD, BSTR, BSTR, IUnknown*) {
  return Call({}, [](const Args&) { return S_OK; });
}

STDMETHODIMP QxCaseloom::SetRegistered(long registered) {
  return Call({}, [&](const Args&) {
    if (registered == 0) ZkcWebCtlImpl::SetRegistered(false);
    return S_OK;
  });
}

// What is not built yet answers after the site check.
STDMETHODIMP QxCaseloom::ExecuteCommand(BSTR, DWORD, DWORD, IUnknown*, IUnknown*) {
  return NotBuilt();
}
STDMETHODIMP QxCaseloom::ExecuteCommandAsync(BSTR, DWORD, DWORD, IUnknown*, IUnknown*, IUnknown*) {
  return NotBuilt();
}
