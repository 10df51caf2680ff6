// QxCaseloom, the control that a help-desk page or the local agent creates to make, review and
// send issue reports. It checks, converts and delegates: the work is done by the classes beside it.
#pragma once

#include "cross/util/base/win32.h"

#include "control/caseloom/windowless_object.h"
#include "control/command/cmd_target_impl.h"
#include "control/command/command_lock.h"
#include "control/issue/spec_files.h"
#include "control/session/edit_session.h"
#include "control/session/issue_store.h"
#include "control/site_lock/web_secure_base.h"
#include "control/web/web_ctl_impl.h"
#include "cross/util/com/com_object.h"
#include "resources/agent.h"
#include "resources/qxmirel.h"

class QxCaseloom final
    : public ComObject<ZkcWebCtlImpl<IZkcCaseloomCtl>, ZkcWebSecureBaseEx, WindowlessInPlaceObject,
                       IZkcCmdTargetExImpl<QxCaseloom>> {
 public:
  explicit QxCaseloom(IUnknown* outer = nullptr);

  // IZkcCmdTargetEx, through which the local agent drives the control.
  STDMETHODIMP ExecuteCommand(BSTR command, DWORD first, DWORD second, IUnknown* output,
                              IUnknown* context) override;
  STDMETHODIMP Notify(DWORD code, DWORD flags, DWORD first, DWORD second, BSTR name, BSTR text,
                      IUnknown* data) override;
  STDMETHODIMP SetRegistered(long registered) override;
  STDMETHODIMP ExecuteCommandAsync(BSTR command, DWORD first, DWORD second, IUnknown* output,
                                   IUnknown* context, IUnknown* caller) override;

  // These read what an upload saved, which a running command may be changing.
  STDMETHODIMP GetLastError(long* code) override {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::GetLastError(code);
  }
  STDMETHODIMP GetLastErrorMsg(BSTR* message) override {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::GetLastErrorMsg(message);
  }
  // The identity sets up the calling thread's context, on which a running method relies.
  STDMETHODIMP SetIdentity(BSTR identity) override;

  // IZkcCaseloomCtl, in the order of its dispatch ids.
  STDMETHODIMP NewIssue(BSTR title, BSTR* issue_id) override;
  STDMETHODIMP GetIssueFile(BSTR issue_id, BSTR* file_path) override;
  STDMETHODIMP GetHistoryFile(BSTR* file_path) override;
  STDMETHODIMP GetCurrentIssue(BSTR* issue_id) override;
  STDMETHODIMP SetCurrentIssue(BSTR issue_id) override;
  STDMETHODIMP SubmitIssue(BSTR issue_id, BSTR sections, VARIANT_BOOL* success) override;
  STDMETHODIMP GetCurrentServer(BSTR* server) override;
  STDMETHODIMP SetCurrentServer(BSTR server) override;
  STDMETHODIMP GetDataDirectory(BSTR* directory) override;
  STDMETHODIMP SetDataDirectory(BSTR directory) override;
  STDMETHODIMP GetXMLSections(BSTR type, BSTR* sections) override;
  STDMETHODIMP GetXMLKeys(BSTR section, BSTR instance, BSTR* keys) override;
  STDMETHODIMP GetXMLValue(BSTR section, BSTR instance, BSTR key, BSTR* value) override;
  STDMETHODIMP StartXMLIO(BSTR file_name) override;
  STDMETHODIMP EndXMLIO() override;
  STDMETHODIMP DeleteXMLSection(BSTR section) override;
  STDMETHODIMP DeleteXMLInstance(BSTR section, BSTR instance) override;
  STDMETHODIMP DeleteXMLKey(BSTR section, BSTR instance, BSTR key) override;
  STDMETHODIMP DeleteXMLIssueId(BSTR issue_id) override;
  STDMETHODIMP UpdateXMLFile(BSTR section, BSTR instance, BSTR key, BSTR value, BSTR key_type,
                             long* success) override;
  STDMETHODIMP GetUploadDataAttribute(BSTR name, BSTR* value) override;
  STDMETHODIMP SetUploadDataAttribute(BSTR name, BSTR value, VARIANT_BOOL* success) override;
  STDMETHODIMP GetXMLDisplaySections(BSTR type, BSTR* sections) override;
  STDMETHODIMP GetXMLDisplaySectionName(BSTR section, BSTR* display_name) override;
  STDMETHODIMP GetXMLDisplayKeys(BSTR section, BSTR type, BSTR* keys) override;
  STDMETHODIMP GetXMLDisplayKeyName(BSTR section, BSTR key, BSTR* display_name) override;
  STDMETHODIMP GetXMLCompatibleClasses(BSTR section, BSTR* classes) override;
  STDMETHODIMP GetXMLRequiredSectionFlag(BSTR section, long* required) override;
  STDMETHODIMP GetXMLSectionVisibility(BSTR section, BSTR* visibility) override;
  STDMETHODIMP GetXMLKeyVisibility(BSTR section, BSTR key, BSTR* visibility) override;
  STDMETHODIMP GetXMLRequiredSections(BSTR* sections) override;
  STDMETHODIMP SetDataSpecFile(BSTR file_spec) override;
  STDMETHODIMP GetUserName(BSTR* user_name) override;
  STDMETHODIMP GetZKCAgentInfo(BSTR section, BSTR name, BSTR* value) override;
  STDMETHODIMP GetRegValue(BSTR root, BSTR key, BSTR name, BSTR* data) override;
  STDMETHODIMP SetRegValue(BSTR root, BSTR key, BSTR name, BSTR data,
                           VARIANT_BOOL* success) override;
  STDMETHODIMP GetXMLSectionAttrValue(BSTR section, BSTR name, BSTR* value) override;
  STDMETHODIMP ExpandMacros(BSTR file_path, BSTR text, BSTR* expanded) override;
  STDMETHODIMP GetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR* data) override;
  STDMETHODIMP SetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR type, BSTR data,
                             VARIANT_BOOL* success) override;
  STDMETHODIMP RegistryDelete(BSTR root, BSTR key, BSTR name, VARIANT_BOOL* success) override;
  STDMETHODIMP SubmitIssueEx(BSTR issue_file_path, BSTR target_url, VARIANT_BOOL* success) override;
  STDMETHODIMP NewIssueEx(BSTR title, BSTR issue_id) override;

 protected:
  ~QxCaseloom() override;

  void* FindInterface(REFIID iid) override;
  bool IsSiteAllowed() override { return IsAllowed(); }

 private:
  // What the agent's commands ask of the control.
  class CommandSide;

  // The frames of the page's methods hold the control as a command does, so that a page's call
  // and a command on its worker never use the members at once.
  template <class... Rest>
  HRESULT Call(const Inputs& inputs, Rest&&... rest) {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::Call(inputs, std::forward<Rest>(rest)...);
  }
  template <class... Rest>
  HRESULT CallKeepingUpload(const Inputs& inputs, Rest&&... rest) {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::CallKeepingUpload(inputs, std::forward<Rest>(rest)...);
  }
  // The frames of the methods that change what a method of the control may still be working
  // with: its server, template or data folder, or the thread's context. Such a call that comes
  // in on that method's own thread, through the messages that one of its waits handles, can't
  // wait for it, and fails as busy.
  template <class Work>
  HRESULT CallChanging(const Inputs& inputs, Work&& work) {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::Call(inputs, UnlessBusy(hold, work));
  }
  template <class Out, class Work>
  HRESULT CallChanging(const Inputs& inputs, Out* out, Work&& work) {
    const CommandLock::Hold hold(command_lock_);
    return ZkcWebCtlImpl::Call(inputs, out, UnlessBusy(hold, work));
  }
  template <class Work>
  auto UnlessBusy(const CommandLock::Hold& hold, Work& work) {
    return [&work, busy = IsBusy(hold)](const Args& args) -> HRESULT {
      return busy ? RefuseAsBusy() : work(args);
    };
  }
  // The rule for every changing call, once it holds the control: refused while another call on
  // its thread still works, unless that call made it through `OwnCall`.
  bool IsBusy(const CommandLock::Hold& hold) {
    const bool own = std::exchange(own_call_, false);
    return hold.IsNested() && !own;
  }
  static HRESULT RefuseAsBusy();
  // Lets the control's own code make the next changing call while its own method works.
  class OwnCall;

  template <class Answer>
  HRESULT CallDisplay(const Inputs& inputs, BSTR* out, Answer&& answer);
  template <class Out, class Work>
  HRESULT CallOnRegistry(const Inputs& inputs, Out* out, Work&& work);
  // The view specification's local file, when it is ready for an edit session.
  std::optional<QxStr> GetLocalView();
  // The issue file of an id, unpacked from its cabinet when need be.
  std::optional<QxStr> FindIssueFile(const QxStr& id);
  // Makes `server` the control's support server, with its issue directory and specification
  // files. False, with the reason recorded, when no context can be made for it.
  bool SwitchServer(const QxStr& server);
  // Collects this machine's facts through the template into a new issue file, named after the
  // id (a new one when empty, which `id` then holds) or after `file_name`.
  bool CreateIssue(const QxStr& title, const QxStr& post_to_queue, QxStr& id,
                   const std::optional<QxStr>& file_name);
  // Sends the issue's report, with only the sections named, to the server's posting path; what
  // the server answered becomes the saved error.
  bool SubmitIssueFile(const QxStr& id, const QxStr& sections);
  // The cabinet of an issue, packed afresh from the issue's file when that is there.
  bool EnsureIssueCab(const QxStr& cabinet);
  // A new issue, sent whole and made current, through the control's own methods; empty when
  // none could be made.
  QxStr NewAndSubmitIssue(const QxStr& title);
  // The root and the key come joined by the first "\"; without one, nothing is set.
  void SetRegValueCommand(const QxStr& root_and_key, const QxStr& name, const QxStr& type,
                          const QxStr& data);

  CommandLock command_lock_;
  bool own_call_ = false;

  QxStr current_server_;
  IssueStore issues_;
  SpecFiles spec_files_;
  XmlEditSession session_{issues_};
  bool OnSetIdentity(const QxStr& identity) override;
  HRESULT OnExtension(const QxStr& options, BSTR* result) override;
};
