// The registry calls that Windows may refuse with "access denied", and the repair service that
// such a refusal falls back to, in one table. A process whose rights nothing denies can thus still
// show what happens when Windows refuses.
#pragma once

#include "cross/util/base/win32.h"

#include <string_view>

#include "cross/util/base/bytes.h"
#include "cross/util/config/reg_view.h"
#include "cross/util/repair/repair_records.h"

struct RegistryCalls {
  LSTATUS(*open_key)
  (HKEY root, std::string_view path, REGSAM access, HKEY* key,
   QwRegView view) = [](HKEY root, std::string_view path, REGSAM access, HKEY* key,
                        QwRegView view) { return QwRegOpenKeyEx(root, path, access, key, view); };
  LSTATUS(*create_key)
  (HKEY root, std::string_view path, REGSAM access, HKEY* key,
   QwRegView view) = [](HKEY root, std::string_view path, REGSAM access, HKEY* key,
                        QwRegView view) { return QwRegCreateKeyEx(root, path, access, key, view); };
  decltype(RegSetValueExA)* set_value = RegSetValueExA;
  decltype(RegDeleteValueA)* delete_value = RegDeleteValueA;
  LSTATUS (*delete_key)(HKEY root, std::string_view path, QwRegView view) = QwRegDeleteKey;

  // The privileged repair service. A missing entry refuses, as it does until the agent's client
  // is wired in.
  bool (*repair_registry)(QwRepairCommand command, QwRepairRegistryTarget target, HKEY root,
                          std::string_view key_path, std::string_view value_name, DWORD value_type,
                          ByteView data) = nullptr;
};

// Process-wide; set at start-up, or by a test before the calls it watches.
RegistryCalls& QxRegistryCalls();
