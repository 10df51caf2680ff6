// The registry and the local agent's information, as a page reaches them.
#include "control/registry/registry_methods.h"

#include "control/caseloom/qx_caseloom.h"
#include "cross/util/config/context.h"
#include "cross/util/diagnostics/errors.h"

STDMETHODIMP QxCaseloom::GetUserName(BSTR* user_name) {
  return Call({}, user_name, [&](const Args&) { return ReturnText(user_name, ZkcGetUserName()); });
}

STDMETHODIMP QxCaseloom::GetZKCAgentInfo(BSTR section, BSTR name, BSTR* value) {
  return Call({section, name}, value, [&](const Args& args) {
    return ReturnText(value, QxGetAgentInfo(args[0], args[1]));
  });
}

STDMETHODIMP QxCaseloom::GetRegValue(BSTR root, BSTR key, BSTR name, BSTR* data) {
  const Inputs inputs{{root, kMaxPathArgumentLength},
                      {key, kMaxPathArgumentLength},
                      {name, kMaxPathArgumentLength}};
  return Call(inputs, data, [&](const Args& args) {
    const std::optional<HKEY> hive = ParseRegistryRoot(args[0]);
    if (!hive) return E_INVALIDARG;
    return ReturnText(data, QxGetProductRegValue(*hive, args[1], args[2]).value_or(""));
  });
}

STDMETHODIMP QxCaseloom::SetRegValue(BSTR root, BSTR key, BSTR name, BSTR data,
                                     VARIANT_BOOL* success) {
  const Inputs inputs{{root, kMaxPathArgumentLength},
                      {key, kMaxPathArgumentLength},
                      {name, kMaxPathArgumentLength},
                      data};
  return Call(inputs, success, [&](const Args& args) {
    const std::optional<HKEY> hive = ParseRegistryRoot(args[0]);
    if (!hive) return E_INVALIDARG;
    *success = ToVariantBool(QxSetProductRegValue(*hive, args[0], args[1], args[2], args[3]));
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::GetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR* data) {
  const Inputs inputs{{root, kMaxPathArgumentLength},
                      {key, kMaxPathArgumentLength},
                      {name, kMaxPathArgumentLength}};
  return Call(inputs, data, [&](const Args& args) {
    const std::optional<HKEY> hive = ParseRegistryRoot(args[0]);
    if (!hive) return E_INVALIDARG;
    return ReturnText(data, QxGetRegValueText(*hive, args[1], args[2]).value_or(""));
  });
}

STDMETHODIMP QxCaseloom::SetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR type, BSTR data,
                                       VARIANT_BOOL* success) {
  const Inputs inputs{{root, kMaxPathArgumentLength},
                      {key, kMaxPathArgumentLength},
                      {name, kMaxPathArgumentLength},
                      {type, kMaxPathArgumentLength},
                      {data, kMaxPathArgumentLength}};
  return Call(inputs, success, [&](const Args& args) {
    const std::optional<HKEY> hive = ParseRegistryRoot(args[0]);
    if (!hive) return E_INVALIDARG;
    DWORD value_type = REG_NONE;
    if (args[3].CompareNoCase("REG_DWORD") == 0) value_type = REG_DWORD;
    if (args[3].CompareNoCase("REG_SZ") == 0) value_type = REG_SZ;
    if (value_type == REG_NONE) {
      QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, args[3]);
      return E_INVALIDARG;
    }
    *success =
        ToVariantBool(QxSetRegValueTyped(*hive, args[0], args[1], args[2], value_type, args[4]));
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::RegistryDelete(BSTR root, BSTR key, BSTR name, VARIANT_BOOL* success) {
  const Inputs inputs{{root, kMaxPathArgumentLength},
                      {key, kMaxPathArgumentLength},
                      {name, kMaxPathArgumentLength}};
  return Call(inputs, success, [&](const Args& args) {
    const std::optional<HKEY> hive = ParseRegistryRoot(args[0]);
    if (!hive) return E_INVALIDARG;
    *success = ToVariantBool(QxRegistryDelete(*hive, args[1], args[2]));
    return S_OK;
  });
}
