// The two data-specification files that every issue depends on: the template that collects a
// machine's facts, and the view specification that tells a page how to show them. Each has a
// source, which may be a URL, and a local file that is read.
#pragma once

#include <memory>
#include <optional>

#include "cross/util/folders/temp_file.h"
#include "cross/util/text/qx_str.h"

class SpecFiles {
 public:
  SpecFiles() = default;
  SpecFiles(const SpecFiles&) = delete;
  SpecFiles& operator=(const SpecFiles&) = delete;

  enum Parts : unsigned { kTemplate = 1, kViewSpec = 2 };

  // Takes the template from a path or URL, with directory macros expanded; empty goes back to
  // the defaults beside the content.
  void SetTemplate(const QxStr& source);
  // Fills in the defaults: "default.xml" and "dfltview.xml" in the content directory. False when
  // no server is known, which `server` names, else the context's "QorServer".
  bool Locate(QxStr& server);
  // Makes the parts asked for ready to read: the template fetched when its copy is newer and
  // checked to parse. False when any part isn't; a template that could not be fetched is not
  // read, and the reason is recorded.
  bool Prepare(unsigned parts);

  const QxStr& GetLocalTemplate() const { return local_template_; }
  // Whether a template was named, by a page or by the defaults; a failure to prepare one that was
  // names it.
  bool HasTemplate() const { return !template_path_.IsEmpty(); }
  std::optional<QxStr> GetLocalView() const;

 private:
  bool PrepareTemplate();
  bool CheckTemplateFile(const QxStr& path) const;

  QxStr template_path_;
  QxStr view_path_;
  QxStr local_template_;
  QxStr local_view_;
  // A template from the network is read from a file of the control's own, new for each source,
  // since a shared temporary folder lets others place files under a name that was used before.
  std::unique_ptr<QwTempFile> copy_;
  // Only a copy that this control fetched may count as up to date.
  bool copy_fetched_ = false;
};
