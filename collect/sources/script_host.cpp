#include "collect/sources/script_host.h"

#include <iterator>

#include "cross/util/com/boundary.h"
#include "cross/util/com/bstr.h"
#include "cross/util/com/variant.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"

namespace {

constexpr char kScriptErrorFormat[] = "%s\nSrc: %s\nLine:%d Error:%d Scode:%x";
constexpr char kNoEngineFormat[] = "The script engine %s could not be started: %s";
constexpr char kNoParserFormat[] = "The script engine %s can't parse script text: %s";
constexpr char kStateChange[] = "OnStateChange\n";
constexpr const char* kStateLines[] = {
    "\tSCRIPTSTATE_UNINITIALIZED\n", "\tSCRIPTSTATE_STARTED\n", "\tSCRIPTSTATE_CONNECTED\n",
    "\tSCRIPTSTATE_DISCONNECTED\n",  "\tSCRIPTSTATE_CLOSED\n",  "\tSCRIPTSTATE_INITIALIZED\n",
};
constexpr char kUnknownStateLine[] = "\tUnknown SCRIPTSTATE value\n";

// Frees the texts that an engine handed out in an EXCEPINFO.
class ExceptionInfo : public EXCEPINFO {
 public:
  ExceptionInfo() : EXCEPINFO{} {}
  ExceptionInfo(const ExceptionInfo&) = delete;
  ~ExceptionInfo() {
    SysFreeString(bstrSource);
    SysFreeString(bstrDescription);
    SysFreeString(bstrHelpFile);
  }
  // An engine may leave the texts to be filled in when they are wanted.
  void FillIn() {
    if (pfnDeferredFillIn) pfnDeferredFillIn(this);
    pfnDeferredFillIn = nullptr;
  }
  QxStr Describe(long line) const {
    return QxFormatScriptError(QxBSTRToAnsi(bstrDescription), QxBSTRToAnsi(bstrSource), line, wCode,
                               scode);
  }
};

QxStr ClassIdText(const CLSID& class_id) {
  wchar_t text[40] = {};
  StringFromGUID2(class_id, text, std::size(text));
  return QxStr(text);
}

// Windows' text for the code, or the code itself where Windows has none.
QxStr ResultText(HRESULT result) {
  const QxStr message(QxTrimTrailingSpace(GetSystemMessage(result)));
  return message.IsEmpty() ? QxStr::Format("0x%08lX", static_cast<unsigned long>(result)) : message;
}

QxStr EngineFailure(const char* format, const CLSID& engine, HRESULT result) {
  return QxStr::Format(format, ClassIdText(engine).c_str(), ResultText(result).c_str());
}

}  // namespace

QxStr QxFormatScriptError(const QxStr& description, const QxStr& source, long line, WORD code,
                          SCODE scode) {
  return QxStr::Format(kScriptErrorFormat, description.c_str(), source.c_str(),
                       static_cast<int>(line), static_cast<int>(code),
                       static_cast<unsigned>(scode));
}

QxScriptSite::QxScriptSite()
    : ComObject(nullptr),
      object_(new QxWshCaseloom),
      object_reference_(ComPtr<IWshCaseloom>::Adopt(object_)) {}

void* QxScriptSite::FindInterface(REFIID iid) {
  return FindComInterface<ComInterface<IActiveScriptSite>>(this, iid);
}

STDMETHODIMP QxScriptSite::GetLCID(LCID*) { return E_NOTIMPL; }

STDMETHODIMP QxScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item,
                                       ITypeInfo** type_info) {
  if (!name) return E_POINTER;
  if (item) *item = nullptr;
  if (type_info) *type_info = nullptr;
  if (!(mask & SCRIPTINFO_IUNKNOWN)) return S_OK;
  return GuardBoundary([&] {
    if (!item || !EqualsNoCase(QxStr(name), QxStr(kScriptObjectName))) return E_INVALIDARG;
    object_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(item));
    return S_OK;
  });
}

STDMETHODIMP QxScriptSite::GetDocVersionString(BSTR*) { return E_NOTIMPL; }

STDMETHODIMP QxScriptSite::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) { return S_OK; }

STDMETHODIMP QxScriptSite::OnStateChange(SCRIPTSTATE state) {
  OutputDebugStringA(kStateChange);
  const auto index = static_cast<std::size_t>(state);
  OutputDebugStringA(index < std::size(kStateLines) ? kStateLines[index] : kUnknownStateLine);
  return S_OK;
}

STDMETHODIMP QxScriptSite::OnScriptError(IActiveScriptError* error) {
  if (!error) return E_POINTER;
  return GuardBoundary([&] {
    ExceptionInfo exception;
    error->GetExceptionInfo(&exception);
    exception.FillIn();
    DWORD context = 0;
    ULONG line = 0;
    LONG position = 0;
    error->GetSourcePosition(&context, &line, &position);
    error_ = exception.Describe(static_cast<long>(line));
    return S_OK;
  });
}

STDMETHODIMP QxScriptSite::OnEnterScript() {
  error_.Empty();
  return S_OK;
}

STDMETHODIMP QxScriptSite::OnLeaveScript() { return S_OK; }

bool QxRunScript(const CLSID& engine_id, const QxStr& text, QxStr& output, QxStr& error) {
  ComPtr<IActiveScript> engine;
  const HRESULT created = engine.Create(engine_id, CLSCTX_INPROC_SERVER);
  if (FAILED(created)) {
    error = EngineFailure(kNoEngineFormat, engine_id, created);
    return true;
  }
  ComPtr<IActiveScriptParse> parser;
  const HRESULT parses = engine->QueryInterface(__uuidof(IActiveScriptParse), parser.PutVoid());
  if (FAILED(parses) || !parser) {
    error = EngineFailure(kNoParserFormat, engine_id, FAILED(parses) ? parses : E_NOINTERFACE);
    return true;
  }

  const ComPtr<QxScriptSite> site = ComPtr<QxScriptSite>::Adopt(new QxScriptSite);
  engine->SetScriptSite(site.Get());
  parser->InitNew();
  engine->AddNamedItem(kScriptObjectName, SCRIPTITEM_ISVISIBLE);

  const std::wstring code = QwConvertedText::WideFromAnsi(text);
  Variant result;
  ExceptionInfo exception;
  const HRESULT parsed = parser->ParseScriptText(code.c_str(), nullptr, nullptr, nullptr, 0, 0, 0,
                                                 &result, &exception);
  // A script that does not parse is not run, so that no later entry into script code can make
  // its error text look like success.
  QxStr script_error = site->GetError();
  if (script_error.IsEmpty() && FAILED(parsed)) {
    exception.FillIn();
    script_error = exception.bstrDescription
                       ? exception.Describe(0)
                       : QxFormatScriptError(QxStr(QxTrimTrailingSpace(GetSystemMessage(parsed))),
                                             {}, 0, 0, parsed);
  }
  if (script_error.IsEmpty()) {
    engine->SetScriptState(SCRIPTSTATE_CONNECTED);
    script_error = site->GetError();
  }
  engine->Close();
  // An error that only closing brought, such as one in a script's clean-up code.
  if (script_error.IsEmpty()) script_error = site->GetError();

  output = QxStripScriptOutputMarkers(site->GetObject().GetOutput());
  error = script_error;
  return true;
}
