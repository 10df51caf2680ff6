// The methods through which a page opens an issue report, reads and changes it, and reads how to
// show it.
#include "control/caseloom/qx_caseloom.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/text/xml_escape.h"
#include "report/issue_macros.h"
#include "report/view_spec.h"

namespace {

constexpr std::size_t kMaxValueLength = 204800;
constexpr char kDefaultType[] = "string";
constexpr char kDateTimeType[] = "datetime";

QxStr CurrentCimTime() {
  SYSTEMTIME now;
  GetSystemTime(&now);
  return QxStr::Format("%04d%02d%02d%02d%02d%02d.%06d+000", now.wYear, now.wMonth, now.wDay,
                       now.wHour, now.wMinute, now.wSecond, 0);
}

}  // namespace

STDMETHODIMP QxCaseloom::StartXMLIO(BSTR file_name) {
  return Call({{file_name, kMaxPathArgumentLength}}, [&](const Args& args) {
    session_.Start(args[0], GetLocalView());
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::EndXMLIO() {
  return Call({}, [&](const Args&) {
    session_.End();
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::GetXMLSections(BSTR type, BSTR* sections) {
  return Call({type}, sections, [&](const Args& args) {
    return ReturnText(sections, session_.GetSections(args[0]).value_or(""));
  });
}

STDMETHODIMP QxCaseloom::GetXMLKeys(BSTR section, BSTR instance, BSTR* keys) {
  return Call({section, instance}, keys, [&](const Args& args) {
    return ReturnText(keys, session_.GetKeys(args[0], args[1]).value_or(""));
  });
}

STDMETHODIMP QxCaseloom::GetXMLValue(BSTR section, BSTR instance, BSTR key, BSTR* value) {
  return Call({section, instance, key}, value, [&](const Args& args) {
    const QxStr found = session_.GetPropertyValue(args[0], args[1], args[2]).value_or("");
    return ReturnText(value, QxEscapeXmlEntities(found));
  });
}

STDMETHODIMP QxCaseloom::DeleteXMLSection(BSTR section) {
  return Call({section}, [&](const Args& args) {
    session_.DeleteSection(args[0]);
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::DeleteXMLInstance(BSTR section, BSTR instance) {
  return Call({section, instance}, [&](const Args& args) {
    session_.DeleteInstance(args[0], args[1]);
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::DeleteXMLKey(BSTR section, BSTR instance, BSTR key) {
  return Call({section, instance, key}, [&](const Args& args) {
    session_.DeleteKey(args[0], args[1], args[2]);
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::UpdateXMLFile(BSTR section, BSTR instance, BSTR key, BSTR value,
                                       BSTR key_type, long* success) {
  return Call(
      {section, instance, key, {value, kMaxValueLength}, key_type}, success, [&](const Args& args) {
        const QxStr& section_name = args[0];
        const QxStr& key_name = args[2];
        for (const QxStr* name : {&section_name, &key_name}) {
          if (name->Find(' ') != kNotFound) {
            QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, *name);
            return E_INVALIDARG;
          }
        }
        QxStr type = args[4].IsEmpty() ? QxStr(kDefaultType) : QxStr(args[4]).MakeLower();
        QxStr text = args[3];
        if (type == kDateTimeType && text.IsEmpty()) text = CurrentCimTime();
        *success =
            session_.UpdateKey(section_name, args[1], key_name, std::move(text), std::move(type));
        return S_OK;
      });
}

STDMETHODIMP QxCaseloom::GetUploadDataAttribute(BSTR name, BSTR* value) {
  return Call({name}, value, [&](const Args& args) {
    return ReturnText(value, session_.GetUploadAttribute(args[0]).value_or(""));
  });
}

STDMETHODIMP QxCaseloom::SetUploadDataAttribute(BSTR name, BSTR value, VARIANT_BOOL* success) {
  return Call({name, value}, success, [&](const Args& args) {
    const bool set = session_.SetUploadAttribute(args[0], args[1]);
    *success = ToVariantBool(set);
    return set ? S_OK : E_FAIL;
  });
}

STDMETHODIMP QxCaseloom::GetXMLSectionAttrValue(BSTR section, BSTR name, BSTR* value) {
  return Call({{section, kMaxPathArgumentLength}, {name, kMaxPathArgumentLength}}, value,
              [&](const Args& args) {
                return ReturnText(value,
                                  session_.GetSectionAttrValue(args[0], args[1]).value_or(""));
              });
}

// The display methods answer from the view specification that the session read.
template <class Answer>
HRESULT QxCaseloom::CallDisplay(const Inputs& inputs, BSTR* out, Answer&& answer) {
  return Call(inputs, out, [&](const Args& args) {
    const QxIssueDocument* document = session_.RequireDocument();
    return ReturnText(out, document ? answer(QxDisplayView(*document), args) : QxStr());
  });
}

STDMETHODIMP QxCaseloom::GetXMLDisplaySections(BSTR type, BSTR* sections) {
  return CallDisplay({type}, sections, [](const QxDisplayView& view, const Args& args) {
    return view.GetDisplaySections(args[0]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLDisplaySectionName(BSTR section, BSTR* name) {
  return CallDisplay({section}, name, [](const QxDisplayView& view, const Args& args) {
    return view.GetSectionDisplayName(args[0]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLDisplayKeys(BSTR section, BSTR type, BSTR* keys) {
  return CallDisplay({section, type}, keys, [](const QxDisplayView& view, const Args& args) {
    return view.GetDisplayKeys(args[0], args[1]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLDisplayKeyName(BSTR section, BSTR key, BSTR* name) {
  return CallDisplay({section, key}, name, [](const QxDisplayView& view, const Args& args) {
    return view.GetKeyDisplayName(args[0], args[1]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLCompatibleClasses(BSTR section, BSTR* classes) {
  return CallDisplay({section}, classes, [](const QxDisplayView& view, const Args& args) {
    return view.GetCompatibleClasses(args[0]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLSectionVisibility(BSTR section, BSTR* visibility) {
  return CallDisplay({section}, visibility, [](const QxDisplayView& view, const Args& args) {
    return view.GetSectionVisibility(args[0]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLKeyVisibility(BSTR section, BSTR key, BSTR* visibility) {
  return CallDisplay({section, key}, visibility, [](const QxDisplayView& view, const Args& args) {
    return view.GetKeyVisibility(args[0], args[1]);
  });
}

STDMETHODIMP QxCaseloom::GetXMLRequiredSections(BSTR* sections) {
  return CallDisplay({}, sections, [](const QxDisplayView& view, const Args&) {
    return view.GetRequiredSections();
  });
}

STDMETHODIMP QxCaseloom::GetXMLRequiredSectionFlag(BSTR section, long* required) {
  return Call({section}, required, [&](const Args& args) {
    const QxIssueDocument* document = session_.RequireDocument();
    *required = document && QxDisplayView(*document).IsSectionRequired(args[0]) ? 1 : 0;
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::ExpandMacros(BSTR file_path, BSTR text, BSTR* expanded) {
  return Call({{file_path, kMaxPathArgumentLength}, text}, expanded, [&](const Args& args) {
    QxStr result;
    QxExpandIssueMacros(args[0], args[1], result, true);
    return ReturnText(expanded, result);
  });
}
