// Sending an issue report to a support server: packed into a cabinet of its own name and put or
// posted to the server's location, with the method that the server took last time first.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/folders/temp_file.h"
#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/qx_str.h"

// What a server answered to an upload, whatever the outcome.
struct UploadAnswer {
  DWORD status = 0;
  QxStr response;
};

// The method to try first: the context's "WebInfo" setting, else the one that worked last, else
// "PUT". Only a method that worked is remembered.
QxStr QxGetUploadMethod();
bool QxSetUploadMethod(const QxStr& method);

// The items of a comma list, without their blanks, as the keys of `list`.
bool QxSplitCommaList(std::string_view text, QxKVList& list);

// A cabinet goes as it is; any other file is packed first into a cabinet of its base name, in a
// folder of the upload's own, so that no cabinet already beside the file is touched. Nothing is
// sent when the packing fails. `target` is the server's directory.
bool QxUploadIssue(const QxStr& file, const QxStr& target, UploadAnswer& answer);

// A folder of an operation's own in the temporary directory, removed with all it holds. Making one
// also removes those that processes ended on the way left there long ago, without a word to the
// caller.
class ScratchFolder {
 public:
  ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // Empty when no folder could be made.
  const QxStr& GetPath() const { return path_; }

 private:
  static void RemoveLeftovers();
  // True when the folder is gone.
  static bool RemoveFolder(const QxStr& folder);

  // Holds the folder's unique name while it lives.
  QwTempFile marker_;
  QxStr path_;
};
