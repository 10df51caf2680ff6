// The location of a local path, a UNC path or a "file:" location, on the Win32 file API.
#pragma once

#include "cross/util/base/handle.h"
#include "cross/util/location/unc_object.h"

class QxFileObject : public QxLocalObject {
 public:
  explicit QxFileObject(const QxStr& location);

  // The path that a location names: "file:C:\a", "file:///C:/a", "file://C:/a" and "C:\a" all
  // name C:\a, and "file://server/share/a" names \\server\share\a.
  static QxStr PathOfLocation(std::string_view location);
  const QxStr& GetPath() const { return path_; }

  // A file that is not there counts as deleted.
  bool Delete() override;
  // True for a directory too.
  bool Exists() override;
  bool IsLocal() const override { return true; }

  // A search that is still open when the next one starts, or when the object goes, is closed.
  std::optional<WIN32_FIND_DATAA> FindFirst() override;
  std::optional<WIN32_FIND_DATAA> FindNext() override;
  bool FindClose() override;

  bool CreateDirectory() override;
  bool RemoveDirectory(DirectoryRemoval removal) override;

  // Makes the directories on the way. Copying a file onto itself succeeds.
  bool PutLocalFile(const QxStr& source) override;
  // A missing location fails without an error record. Copying the file onto itself fails.
  bool GetLocalFile(const QxStr& destination) override;
  // Up to date when the sizes agree and the destination was written no earlier.
  Fetch GetFileIfNewer(const QxStr& destination) override;
  std::optional<QxStr> GetLocalPath() override;
  bool CopyToLocation(const QxStr& target) override;

 private:
  QxStr path_;
  UniqueFind search_;
};
