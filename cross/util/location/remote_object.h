// The base of the locations that live on another machine, which the system reads through a local
// temporary copy.
#pragma once

#include "cross/util/location/unc_object.h"

// A kind of remote location provides the download (GetLocalFile); this class builds the local
// copy and the copy to another location on it.
class QxRemoteObject : public QxUncObject {
 public:
  using QxUncObject::QxUncObject;
  ~QxRemoteObject() override;

  // Downloads once into a temporary file that this object deletes. After a failed download no
  // file is left, and the next call tries again.
  std::optional<QxStr> GetLocalPath() override;
  bool CopyToLocation(const QxStr& target) override;

 private:
  QxStr temporary_copy_;
};
