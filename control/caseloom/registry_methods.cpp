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

// The frame of a registry method, whose first argument names the root; its three names are
// limited to a path's length.
template <class Out, class Work>
HRESULT QxCaseloom::CallOnRegistry(const Inputs& inputs, Out* out, Work&& work) {
  return Call(inputs, out, [&](const Args& args) {
    const std::optional<HKEY> root = ParseRegistryRoot(args[0]);
    return root ? work(*root, args) : E_INVALIDARG;
  });
}

namespace {

Input PathInput(BSTR text) { return {text, kMaxPathArgumentLength}; }

}  // namespace

STDMETHODIMP QxCaseloom::GetRegValue(BSTR root, BSTR key, BSTR name, BSTR* data) {
  return CallOnRegistry(
      {PathInput(root), PathInput(key), PathInput(name)}, data, [&](HKEY hive, const Args& args) {
        return ReturnText(data, QxGetProductRegValue(hive, args[1], args[2]).value_or(""));
      });
}

STDMETHODIMP QxCaseloom::SetRegValue(BSTR root, BSTR key, BSTR name, BSTR data,
                                     VARIANT_BOOL* success) {
  return CallOnRegistry(
      {PathInput(root), PathInput(key), PathInput(name), data}, success,
      [&](HKEY hive, const Args& args) {
        *success = ToVariantBool(QxSetProductRegValue(hive, args[0], args[1], args[2], args[3]));
        return S_OK;
      });
}

STDMETHODIMP QxCaseloom::GetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR* data) {
  return CallOnRegistry(
      {PathInput(root), PathInput(key), PathInput(name)}, data, [&](HKEY hive, const Args& args) {
        return ReturnText(data, QxGetRegValueText(hive, args[1], args[2]).value_or(""));
      });
}

STDMETHODIMP QxCaseloom::SetRegValueEx(BSTR root, BSTR key, BSTR name, BSTR type, BSTR data,
                                       VARIANT_BOOL* success) {
  const Inputs inputs{PathInput(root), PathInput(key), PathInput(name), PathInput(type),
                      PathInput(data)};
  return CallOnRegistry(inputs, success, [&](HKEY hive, const Args& args) {
    DWORD value_type = REG_NONE;
    if (args[3].CompareNoCase("REG_DWORD") == 0) value_type = REG_DWORD;
    if (args[3].CompareNoCase("REG_SZ") == 0) value_type = REG_SZ;
    if (value_type == REG_NONE) {
      QxRaiseMessage(IDS_ERR_INVALID_PARAMETER, args[3]);
      return E_INVALIDARG;
    }
    *success =
        ToVariantBool(QxSetRegValueTyped(hive, args[0], args[1], args[2], value_type, args[4]));
    return S_OK;
  });
}

STDMETHODIMP QxCaseloom::RegistryDelete(BSTR root, BSTR key, BSTR name, VARIANT_BOOL* success) {
  return CallOnRegistry({PathInput(root), PathInput(key), PathInput(name)}, success,
                        [&](HKEY hive, const Args& args) {
                          *success = ToVariantBool(QxRegistryDelete(hive, args[1], args[2]));
                          return S_OK;
                        });
}
