#include "control/caseloom/qx_caseloom.h"

#include "control/command/command_answer.h"
#include "control/command/command_processor.h"
#include "cross/util/config/user_hive.h"
#include "cross/util/config/user_identity.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/startup/bootstrap.h"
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
  Unregister();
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

HRESULT QxCaseloom::RefuseAsBusy() {
  QxRaiseMessage(IDS_CONTROL_BUSY);
  return E_FAIL;
}

class QxCaseloom::OwnCall {
 public:
  explicit OwnCall(QxCaseloom& control) : control_(control) { control_.own_call_ = true; }
  OwnCall(const OwnCall&) = delete;
  OwnCall& operator=(const OwnCall&) = delete;
  // The next changing call takes the mark; one that never came leaves none behind.
  ~OwnCall() { control_.own_call_ = false; }

 private:
  QxCaseloom& control_;
};

STDMETHODIMP QxCaseloom::SetIdentity(BSTR identity) {
  return GuardBoundary([&] {
    const CommandLock::Hold hold(command_lock_);
    // A refused page learns nothing of the control, not even that it is busy.
    if (IsSiteAllowed() && IsBusy(hold)) return MakeResult(RefuseAsBusy(), false);
    return ZkcWebCtlImpl::SetIdentity(identity);
  });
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

class QxCaseloom::CommandSide final : public CommandHost {
 public:
  explicit CommandSide(QxCaseloom& control) : control_(control) {}

  void SetCurrentServer(const QxStr& server) override {
    const OwnCall own(control_);
    control_.SetCurrentServer(QxAnsiToBSTR(server).Get());
  }
  void SetDataSpecFile(const QxStr& path) override {
    const OwnCall own(control_);
    control_.SetDataSpecFile(QxAnsiToBSTR(path).Get());
  }
  bool CreateIssue(const QxStr& title, const QxStr& post_to_queue, QxStr& id,
                   const std::optional<QxStr>& file_name) override {
    return control_.CreateIssue(title, post_to_queue, id, file_name);
  }
  void SubmitIssue(const QxStr& id) override {
    VARIANT_BOOL sent = VARIANT_FALSE;
    control_.SubmitIssue(QxAnsiToBSTR(id).Get(), nullptr, &sent);
  }
  QxStr GetCurrentIssue() override {
    Bstr id;
    control_.GetCurrentIssue(id.Put());
    return QxBSTRToAnsi(id.Get());
  }
  QxStr NewAndSubmitIssue(const QxStr& title) override { return control_.NewAndSubmitIssue(title); }
  void SetRegValueCommand(const QxStr& root_and_key, const QxStr& name, const QxStr& type,
                          const QxStr& data) override {
    control_.SetRegValueCommand(root_and_key, name, type, data);
  }
  std::optional<QxStr> GetIssueXmlPath(const QxStr& name) override {
    return control_.issues_.GetIssueXmlPath(name);
  }
  std::optional<QxStr> GetIssueCabPath(const QxStr& id) override {
    return control_.issues_.GetIssueCabPath(id);
  }
  bool EnsureIssueXml(const QxStr& path) override { return control_.issues_.EnsureIssueXml(path); }
  bool EnsureIssueCab(const QxStr& cabinet) override { return control_.EnsureIssueCab(cabinet); }
  void DeleteIssueFiles(const QxStr& name) override { control_.issues_.DeleteIssueFiles(name); }

 private:
  QxCaseloom& control_;
};

STDMETHODIMP QxCaseloom::ExecuteCommand(BSTR command, DWORD, DWORD, IUnknown* output, IUnknown*) {
  return GuardBoundary([&] {
    // The agent's stream may live in an apartment whose thread waits for this control, so it is
    // asked for and written to only while the control is not held.
    ComPtr<IStream> stream;
    const HRESULT found =
        output ? output->QueryInterface(IID_IStream, stream.PutVoid()) : E_POINTER;
    const ComPtr<IStream> answer = QxMakeAnswerStream();
    if (!answer) return E_OUTOFMEMORY;
    CommandSide side(*this);
    HRESULT ran = S_OK;
    const HRESULT result = CallChanging({command}, [&](const Args& args) {
      ran = CommandProcessor(side).Run(args[0], found, *answer.Get());
      return ran;
    });
    if (stream) QxSendAnswer(*answer.Get(), *stream.Get());
    // A command without a stream to answer in ends with the reason, even where the result policy
    // would turn a failure into a success.
    return FAILED(ran) ? ran : result;
  });
}

STDMETHODIMP QxCaseloom::ExecuteCommandAsync(BSTR command, DWORD first, DWORD second,
                                             IUnknown* output, IUnknown* context,
                                             IUnknown* caller) {
  return GuardBoundary([&] {
    // Checked here, on the control's own thread, the page's verdict is known before the worker
    // asks for it.
    if (!IsSiteAllowed()) return E_ACCESSDENIED;
    return StartCommandThread(command, first, second, output, context, caller);
  });
}

bool QxCaseloom::EnsureIssueCab(const QxStr& cabinet) { return QxEnsureIssueCab(cabinet); }

QxStr QxCaseloom::NewAndSubmitIssue(const QxStr& title) {
  // Without a new issue the id stays empty, and so does the current issue.
  Bstr id;
  {
    const OwnCall own(*this);
    NewIssue(QxAnsiToBSTR(title).Get(), id.Put());
  }
  VARIANT_BOOL sent = VARIANT_FALSE;
  SubmitIssue(id.Get(), nullptr, &sent);
  SetCurrentIssue(id.Get());
  return QxBSTRToAnsi(id.Get());
}

void QxCaseloom::SetRegValueCommand(const QxStr& root_and_key, const QxStr& name, const QxStr& type,
                                    const QxStr& data) {
  const std::size_t split = root_and_key.Find('\\');
  if (split == kNotFound) return;
  VARIANT_BOOL set = VARIANT_FALSE;
  SetRegValueEx(QxAnsiToBSTR(root_and_key.View().substr(0, split)).Get(),
                QxAnsiToBSTR(root_and_key.View().substr(split + 1)).Get(), QxAnsiToBSTR(name).Get(),
                QxAnsiToBSTR(type).Get(), QxAnsiToBSTR(data).Get(), &set);
}
