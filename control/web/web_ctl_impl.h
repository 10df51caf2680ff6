// The base of the maker's web controls: the nine methods of IZkcWebCtl, the error-exception
// switch, the error saved by an upload, and the frame through which every scripted method runs.
#pragma once

#include "cross/util/base/win32.h"

#include <oleauto.h>

#include <utility>

#include "control/web/agent_registration.h"
#include "control/web/method_frame.h"
#include "cross/util/com/boundary.h"
#include "cross/util/com/dispatch.h"
#include "cross/util/com/error_info.h"
#include "cross/util/com/variant.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/resource_strings.h"
#include "resources/qxmirel.h"

// What a method learns of an upload: its status code and the server's response text.
struct SavedError {
  DWORD code = 0;  // 0: none.
  QxStr message;
};

// `Interface` is the control's dual interface, derived from IZkcWebCtl.
template <class Interface>
class ZkcWebCtlImpl : public DispatchImpl<Interface> {
 public:
  STDMETHODIMP get_ModuleVersion(BSTR* version) override {
    return GuardBoundary([&] {
      if (!version) return E_POINTER;
      const QxStr text = QwLoadString(nullptr, version_text_id_);
      return ReturnText(version, CutToLength(text, MAX_PATH - 1));
    });
  }

  STDMETHODIMP GetModulePath(BSTR* path) override {
    return GuardBoundary([&] {
      if (!path) return E_POINTER;
      ReturnText(path, GetThisModulePath());
      return MakeResult(S_OK, false);
    });
  }

  STDMETHODIMP EnableErrorExceptions(VARIANT_BOOL enable) override {
    error_exceptions_ = enable == VARIANT_TRUE;
    return S_OK;
  }

  STDMETHODIMP ErrorExceptionsEnabled(VARIANT_BOOL* enabled) override {
    if (!enabled) return E_POINTER;
    *enabled = ToVariantBool(error_exceptions_);
    return S_OK;
  }

  STDMETHODIMP GetLastError(long* code) override {
    if (!IsSiteAllowed()) return E_ACCESSDENIED;
    if (!code) return E_INVALIDARG;
    if (saved_error_.code != 0) {
      *code = static_cast<long>(saved_error_.code);
    } else {
      const std::optional<QxErr> last = QxGetLastError(Informational::kSkip);
      *code = last ? static_cast<long>(last->code) : 0;
    }
    return S_OK;
  }

  STDMETHODIMP GetLastErrorMsg(BSTR* message) override {
    return GuardBoundary([&] {
      if (!IsSiteAllowed()) return E_ACCESSDENIED;
      if (!message) return E_POINTER;
      if (saved_error_.code != 0)
        return ReturnText(message, std::exchange(saved_error_, {}).message);
      QxStream text;
      QxWriteErrors(text);
      QxClearErrors();
      return ReturnText(message, text.GetText());
    });
  }

  // A refused page may neither register the control with the agent nor choose the provider whose
  // context every control on its thread then uses.
  STDMETHODIMP EnableCmdTarget(VARIANT_BOOL enable) override {
    return GuardBoundary([&] {
      if (!IsSiteAllowed()) return E_ACCESSDENIED;
      if (enable == VARIANT_TRUE) {
        if (RegisterWithAgent(extension_key_, identity_, this)) registered_ = true;
      } else {
        Unregister();
      }
      return MakeResult(S_OK, false);
    });
  }

  STDMETHODIMP SetIdentity(BSTR identity) override {
    return GuardBoundary([&] {
      if (!IsSiteAllowed()) return E_ACCESSDENIED;
      if (SysStringLen(identity) > kMaxIdentityLength) return E_FAIL;
      const QxStr text = QxBSTRToAnsi(identity);
      if (!OnSetIdentity(text)) return E_FAIL;
      identity_ = text;
      return S_OK;
    });
  }

  STDMETHODIMP EnableExtension(BSTR options, BSTR* result) override {
    return GuardBoundary([&] {
      if (!IsSiteAllowed()) return E_ACCESSDENIED;
      const Inputs inputs{{options, kMaxArgumentLength - 1}};
      if (!ArgumentsFit(inputs)) return MakeResult(E_FAIL, true);
      return OnExtension(ConvertArguments(inputs)[0], result);
    });
  }

 protected:
  ZkcWebCtlImpl(UINT version_text_id, QxStr extension_key)
      : version_text_id_(version_text_id), extension_key_(std::move(extension_key)) {}
  virtual ~ZkcWebCtlImpl() = default;

  // The site lock's answer for the page that hosts the control.
  virtual bool IsSiteAllowed() { return true; }

  // Sets up the calling thread's context for an identity; false when it can't.
  virtual bool OnSetIdentity(const QxStr& identity) = 0;

  // The control's options, which the base doesn't know. `result` is never written.
  virtual HRESULT OnExtension(const QxStr& /*options*/, BSTR* /*result*/) { return E_NOTIMPL; }

  // The frame of a scripted method: the site check, the argument rules, the work with its own
  // result, and the result policy. An out parameter is emptied first; a null one fails at once.
  template <class Work>
  HRESULT Call(const Inputs& inputs, Work&& work) {
    return RunFrame(inputs, true, work);
  }
  template <class Out, class Work>
  HRESULT Call(const Inputs& inputs, Out* out, Work&& work) {
    if (out) *out = Out{};
    return RunFrame(inputs, out != nullptr, work);
  }
  // The same for an upload, whose work saves what the server answered for the last-error methods.
  // What an earlier upload saved is forgotten once the page may call: it is no answer to this
  // one, which may fail before it sends anything.
  template <class Out, class Work>
  HRESULT CallKeepingUpload(const Inputs& inputs, Out* out, Work&& work) {
    if (out) *out = Out{};
    return RunFrame(inputs, out != nullptr, work, SavedErrorUse::kForgottenFirst);
  }

  // The result policy of the frame; `clear_saved_error` forgets what the last upload said.
  HRESULT MakeResult(HRESULT result, bool clear_saved_error) {
    if (clear_saved_error) saved_error_ = {};
    return ZkcMakeResult(result, error_exceptions_);
  }

  void SaveError(SavedError error) { saved_error_ = std::move(error); }
  void SetRegistered(bool registered) { registered_ = registered; }
  // Tells the agent to forget the control, whatever the page; nothing when it never registered.
  void Unregister() {
    if (registered_ && UnregisterFromAgent(extension_key_, identity_)) registered_ = false;
  }

 private:
  // When a method forgets what the last upload said: at its end, or before its own upload.
  enum class SavedErrorUse { kClearedAfter, kForgottenFirst };

  // A refused page changes nothing, the saved error included.
  template <class Work>
  HRESULT RunFrame(const Inputs& inputs, bool out_given, Work& work,
                   SavedErrorUse saved = SavedErrorUse::kClearedAfter) {
    return GuardBoundary([&] {
      if (!IsSiteAllowed()) return E_ACCESSDENIED;
      if (saved == SavedErrorUse::kForgottenFirst) saved_error_ = {};
      if (!out_given) return E_POINTER;
      if (!ArgumentsFit(inputs)) return MakeResult(E_FAIL, true);
      const HRESULT result = work(ConvertArguments(inputs));
      return MakeResult(result, saved == SavedErrorUse::kClearedAfter);
    });
  }

  bool registered_ = false;
  const UINT version_text_id_;
  bool error_exceptions_ = true;
  QxStr identity_;
  const QxStr extension_key_;
  SavedError saved_error_;
};
