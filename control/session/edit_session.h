// The issue report that a page has open for editing: read from its file with the view
// specification, read and changed by the page's calls, and written back when the page ends the
// session. Names of classes, instances and properties compare ignoring case.
#pragma once

#include <memory>
#include <optional>

#include "control/session/issue_store.h"
#include "cross/util/text/qx_str.h"
#include "report/issue_document.h"

class XmlEditSession {
 public:
  explicit XmlEditSession(IssueStore& store) : store_(store) {}
  XmlEditSession(const XmlEditSession&) = delete;
  XmlEditSession& operator=(const XmlEditSession&) = delete;

  bool IsOpen() const { return open_; }
  bool IsModified() const { return modified_; }
  // Null without a session.
  const QxIssueDocument* GetDocument() const { return document_.get(); }

  // Opens the issue file in place of any session that is open, whose changes are lost. A file
  // that can't be found leaves the session as it was; one that can't be read closes it.
  void Start(const QxStr& path, const std::optional<QxStr>& local_view);
  // Writes the changes, if any, then closes the session. False when the write failed: a file that
  // is there stays as it was, and so does the session, with its changes; a report that is gone,
  // file and cabinet, ends the session without them.
  bool End();
  // Writes the changes, if any, and leaves the session open; false when the write failed.
  bool Save();
  // Closes the session without writing anything.
  void Discard();

  // What the page reads and changes. Without a session each raises IDS_IO_NOT_STARTED and gives
  // nothing.
  std::optional<QxStr> GetSections(const QxStr& type) const;
  std::optional<QxStr> GetKeys(const QxStr& section, const QxStr& instance) const;
  std::optional<QxStr> GetPropertyValue(const QxStr& section, const QxStr& instance,
                                        const QxStr& key) const;
  bool UpdateKey(const QxStr& section, const QxStr& instance, const QxStr& key, QxStr value,
                 QxStr type);
  bool DeleteSection(const QxStr& section);
  bool DeleteInstance(const QxStr& section, const QxStr& instance);
  bool DeleteKey(const QxStr& section, const QxStr& instance, const QxStr& key);
  std::optional<QxStr> GetSectionAttrValue(const QxStr& section, const QxStr& name) const;
  std::optional<QxStr> GetUploadAttribute(const QxStr& name) const;
  bool SetUploadAttribute(const QxStr& name, QxStr value);

  // The session's document, or a failure with IDS_IO_NOT_STARTED when there is none.
  const QxIssueDocument* RequireDocument() const;

 private:
  QxStr* FindUploadAttribute(const QxStr& name) const;

  IssueStore& store_;
  std::unique_ptr<QxIssueDocument> document_;
  bool open_ = false;
  bool modified_ = false;
};
