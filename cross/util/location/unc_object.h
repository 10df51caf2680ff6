// Locations: places given as text (a local or UNC path, a "file:" location, a URL), each handled by
// an object of the class that its protocol prefix picks, behind one set of operations.
#pragma once

#include "cross/util/base/win32.h"

#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "cross/util/text/qx_str.h"

enum class Fetch { kFailed, kCopied, kUpToDate };

enum class DirectoryRemoval {
  kEmptyLevels,   // the path's directories, deepest first, while they are empty
  kTree,          // the directory with its subdirectories, failing at the first file
  kTreeAndFiles,  // the directory with all that it holds
};

// Every operation has a default that reports failure, so that a kind of location overrides only
// what it can do. The failures that an operation records stay on the calling thread's list.
class QxUncObject {
 public:
  // Makes the object for a location, or none.
  using Creator = std::unique_ptr<QxUncObject> (*)(const QxStr& location);

  // Paths and "file:" locations get a file object, every other prefix the object of its creator.
  // For an unknown prefix the error goes on the thread's list.
  static std::unique_ptr<QxUncObject> Create(const QxStr& location);
  // The first creator registered for a prefix (such as "http:", case ignored) stays.
  static void RegisterProtocol(std::string_view prefix, Creator creator);

  explicit QxUncObject(const QxStr& location);
  QxUncObject(const QxUncObject&) = delete;
  QxUncObject& operator=(const QxUncObject&) = delete;
  virtual ~QxUncObject() = default;

  // The text as given, with "\" for every "/".
  const QxStr& GetLocation() const { return location_; }
  // Protocol, source and directory, and name with extension; both empty for a location of
  // MAX_PATH characters or more.
  const QxStr& GetFolderPart() const { return folder_part_; }
  const QxStr& GetFilePart() const { return file_part_; }

  virtual void SetCredentials(const QxStr& /*user*/, const QxStr& /*password*/) {}
  virtual void SetProxyCredentials(const QxStr& /*user*/, const QxStr& /*password*/) {}

  virtual bool Delete() { return false; }
  virtual bool Exists() { return false; }
  // True where the location is a file that Win32 can open itself.
  virtual bool IsLocal() const { return false; }

  // A search of the location, whose name may hold wildcards. One search is open at a time.
  virtual std::optional<WIN32_FIND_DATAA> FindFirst() { return std::nullopt; }
  virtual std::optional<WIN32_FIND_DATAA> FindNext() { return std::nullopt; }
  virtual bool FindClose() { return false; }

  // Every missing directory up to the location's last "\".
  virtual bool CreateDirectory() { return false; }
  virtual bool RemoveDirectory(DirectoryRemoval /*removal*/) { return false; }

  // Sends a local file to the location.
  virtual bool PostLocalFile(const QxStr& /*source*/) { return false; }
  virtual bool PutLocalFile(const QxStr& /*source*/) { return false; }

  // Copies the location's content into a local file.
  virtual bool GetLocalFile(const QxStr& /*destination*/) { return false; }
  virtual bool GetFile(const QxStr& destination, const QxStr& /*method*/) {
    return GetLocalFile(destination);
  }
  // Copies only when the local file is not as new as the location's content.
  virtual Fetch GetFileIfNewer(const QxStr& destination) {
    return GetLocalFile(destination) ? Fetch::kCopied : Fetch::kFailed;
  }
  // A local file that holds the content, for as long as this object lives.
  virtual std::optional<QxStr> GetLocalPath() { return std::nullopt; }
  virtual bool CopyToLocation(const QxStr& /*target*/) { return false; }

  // Asks a transfer to keep the server's answer for GetResponseText.
  virtual void KeepResponse() {}
  // The last status of a transfer; where there is none, the thread's last error.
  virtual DWORD GetStatusCode() const { return GetLastError(); }
  virtual QxStr GetResponseText() const { return {}; }
  // What the last transfer that failed met, for a text that names the location: its status by
  // default.
  virtual QxStr GetFailureText() const;
  // The status with which the location answers these credentials, or a system error code.
  virtual DWORD TestAuthentication(const QxStr& /*response_file*/, const QxStr& /*user*/,
                                   const QxStr& /*password*/, const QxStr& /*proxy_user*/,
                                   const QxStr& /*proxy_password*/) {
    return 0;
  }

 private:
  friend class QxUncObjectPtr;

  void AddRef() { ++references_; }
  void Release() {
    if (--references_ == 0) delete this;
  }

  QxStr location_;
  QxStr folder_part_;
  QxStr file_part_;
  // Not interlocked: a location object stays on the thread that made it.
  unsigned long references_ = 0;
};

// Adds nothing: the common base of the kinds whose content is a file on this machine.
class QxLocalObject : public QxUncObject {
 public:
  using QxUncObject::QxUncObject;
};

// The counted pointer through which callers hold a location. Test it before use: it is empty when
// the location could not be made, and the reason is on the thread's error list.
class QxUncObjectPtr {
 public:
  QxUncObjectPtr() = default;
  explicit QxUncObjectPtr(const QxStr& location) : QxUncObjectPtr(QxUncObject::Create(location)) {}
  explicit QxUncObjectPtr(std::unique_ptr<QxUncObject> object) : object_(object.release()) {
    if (object_) object_->AddRef();
  }
  QxUncObjectPtr(const QxUncObjectPtr& other) : object_(other.object_) {
    if (object_) object_->AddRef();
  }
  QxUncObjectPtr(QxUncObjectPtr&& other) noexcept
      : object_(std::exchange(other.object_, nullptr)) {}
  QxUncObjectPtr& operator=(QxUncObjectPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~QxUncObjectPtr() {
    if (object_) object_->Release();
  }

  explicit operator bool() const { return object_ != nullptr; }
  QxUncObject* operator->() const { return object_; }
  QxUncObject* Get() const { return object_; }

 private:
  QxUncObject* object_ = nullptr;
};
