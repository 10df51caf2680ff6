#include "cross/util/location/unc_object.h"

#include <map>
#include <mutex>

#include "cross/util/base/critical_section.h"
#include "cross/util/diagnostics/errors.h"
#include "cross/util/diagnostics/trace.h"
#include "cross/util/location/file_object.h"
#include "cross/util/location/url_user_info.h"
#include "cross/util/paths/path.h"

namespace {

constexpr std::string_view kFileProtocol = "file:";

// Filled at start-up and read by every thread afterwards; the lock also covers a registration
// that comes late, from another thread.
class ProtocolRegistry {
 public:
  static ProtocolRegistry& Get() {
    static ProtocolRegistry registry;
    return registry;
  }

  void Add(std::string_view prefix, QxUncObject::Creator creator) {
    const std::scoped_lock guard(lock_);
    creators_.try_emplace(QxStr(prefix), creator);
  }

  QxUncObject::Creator Find(std::string_view prefix) {
    const std::scoped_lock guard(lock_);
    const auto entry = creators_.find(prefix);
    return entry == creators_.end() ? nullptr : entry->second;
  }

 private:
  CriticalSection lock_;
  std::map<QxStr, QxUncObject::Creator, iTCHAR_less> creators_;
};

}  // namespace

QxUncObject::QxUncObject(const QxStr& location) : location_(location) {
  location_.Replace('/', '\\');
  if (location_.GetLength() < MAX_PATH) {
    const LocationParts parts = QwSplitLocation(location_);
    folder_part_ = parts.protocol + parts.source + parts.directory;
    file_part_ = parts.file + parts.extension;
  }
}

std::unique_ptr<QxUncObject> QxUncObject::Create(const QxStr& location) {
  // The trace is on by default, and a URL's account is not for it.
  const LocationParts parts = QwSplitLocation(QwWithoutUrlUserInfo(location));
  QxTrace::TraceError(kTraceLibrary, "prot = %s, src = %s, dir = %s, file = %s, ext = %s\n",
                      parts.protocol.c_str(), parts.source.c_str(), parts.directory.c_str(),
                      parts.file.c_str(), parts.extension.c_str());
  std::unique_ptr<QxUncObject> object;
  if (parts.protocol.IsEmpty() || EqualsNoCase(parts.protocol, kFileProtocol)) {
    object = std::make_unique<QxFileObject>(location);
  } else if (const Creator creator = ProtocolRegistry::Get().Find(parts.protocol)) {
    object = creator(location);
  }
  if (!object) QxRaiseError(kErrUnknownProtocol, parts.protocol);
  return object;
}

QxStr QxUncObject::GetFailureText() const {
  return QxStr::Format(QxStr::LoadString(IDS_DETAIL_STATUS).c_str(), GetStatusCode());
}

void QxUncObject::RegisterProtocol(std::string_view prefix, Creator creator) {
  ProtocolRegistry::Get().Add(prefix, creator);
}
