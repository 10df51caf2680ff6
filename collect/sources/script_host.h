// The script host: runs a template's VBScript or JScript text in the Windows script engine of that
// language, in process, with the scriptable object visible to it as "Caseloom".
#pragma once

#include "cross/util/base/win32.h"

#include <activscp.h>

#include "collect/sources/wsh_caseloom.h"
#include "cross/util/com/com_object.h"
#include "cross/util/com/com_ptr.h"
#include "cross/util/text/qx_str.h"

// The name under which scripts reach the scriptable object.
inline constexpr wchar_t kScriptObjectName[] = L"Caseloom";

// The site through which a script engine calls back. It holds the scriptable object; both live as
// long as anyone, the engine included, holds a reference.
class QxScriptSite final : public ComObject<IActiveScriptSite> {
 public:
  QxScriptSite();

  QxWshCaseloom& GetObject() const { return *object_; }
  // The last script error, since the engine last entered script code.
  const QxStr& GetError() const { return error_; }

  STDMETHODIMP GetLCID(LCID* locale) override;
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                           ITypeInfo** type_info) override;
  STDMETHODIMP GetDocVersionString(BSTR* version) override;
  STDMETHODIMP OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) override;
  STDMETHODIMP OnStateChange(SCRIPTSTATE state) override;
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
  STDMETHODIMP OnEnterScript() override;
  STDMETHODIMP OnLeaveScript() override;

 private:
  void* FindInterface(REFIID iid) override;

  QxWshCaseloom* object_;
  ComPtr<IWshCaseloom> object_reference_;
  QxStr error_;
};

// "description\nSrc: source\nLine:n Error:code Scode:hex", the form of every script error text.
QxStr QxFormatScriptError(const QxStr& description, const QxStr& source, long line, WORD code,
                          SCODE scode);

// Runs the text once in the engine of that class. `output` receives the markup that the script
// wrote, `error` the text of its error, or why no engine could run it; both are empty for a
// script that wrote nothing and failed in nothing. Always true: the error text tells.
bool QxRunScript(const CLSID& engine, const QxStr& text, QxStr& output, QxStr& error);
