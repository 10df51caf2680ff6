// Writes a COM class's registry entries from a script, and takes them away again.
//
// A script is a tree of keys below a root (HKCR, HKCU or HKLM), each opened by its name:
//
//   HKCR
//   {
//     NoRemove CLSID
//     {
//       ForceRemove {...} = s 'Name'
//       {
//         InprocServer32 = s '%MODULE%'
//         {
//           val ThreadingModel = s 'Apartment'
//         }
//       }
//     }
//   }
//
// "= s 'text'" gives a key its default value, "val name = s 'text'" (or "= d 123") a named one.
// Words, braces included, are parted by white space. Names and texts stand bare or in single
// quotes, a quote doubled inside, so a bare name such as a class id may hold braces. A "%NAME%" in
// them is replaced, "%%" is a percent sign. Unregistering removes each key with what is below it,
// but for those marked NoRemove, whose subkeys alone are visited; ForceRemove removes a key before
// it is written again, and Delete removes it on registration.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>
#include <utility>
#include <vector>

#include "cross/util/text/qx_str.h"

enum class Registration { kRegister, kUnregister };

using ScriptReplacements = std::vector<std::pair<QxStr, QxStr>>;

// The first failure's HRESULT; a script that doesn't parse changes nothing.
HRESULT RunRegistrationScript(std::string_view script, const ScriptReplacements& replacements,
                              Registration registration);

// The script of a resource of type "REGISTRY".
HRESULT RunRegistrationResource(HMODULE module, UINT id, const ScriptReplacements& replacements,
                                Registration registration);
