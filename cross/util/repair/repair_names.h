// The names by which a provider's repair service is found: its pipe, its mutexes and the title of
// its window, all built from the provider id.
#pragma once

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

inline constexpr unsigned kMaxRepairCapability = 5;

struct QwRepairServiceNames {
  QxStr service;  // Also the title of the service's window.
  QxStr pipe;
  QxStr mutex;

  // The mutex whose presence says that the service offers `level`.
  QxStr GetCapabilityMutex(unsigned level, bool global) const;
  // The mutex of the service itself, in the global namespace or the session's.
  QxStr GetServiceMutex(bool global) const;
};

// None when a name would not fit the service's buffers of 260 bytes: a name cut short could reach
// the service of another provider.
std::optional<QwRepairServiceNames> QwMakeRepairServiceNames(std::string_view provider_id);
// For the calling thread's provider.
std::optional<QwRepairServiceNames> QwGetRepairServiceNames();
