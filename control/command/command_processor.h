// Runs the local agent's command lines against a control: the control's side is the host, so the
// order of the steps and what each answers stand apart from it.
#pragma once

#include "cross/util/base/win32.h"

#include <objidl.h>

#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

// What a command asks of the control. Whatever fails is recorded on the thread's error list.
class CommandHost {
 public:
  virtual void SetCurrentServer(const QxStr& server) = 0;
  virtual void SetDataSpecFile(const QxStr& path) = 0;
  // Fills `id` with a new one when it is empty; the file is named after `file_name` when given.
  virtual bool CreateIssue(const QxStr& title, const QxStr& post_to_queue, QxStr& id,
                           const std::optional<QxStr>& file_name) = 0;
  // The whole issue; what the upload gave is not looked at.
  virtual void SubmitIssue(const QxStr& id) = 0;
  virtual QxStr GetCurrentIssue() = 0;
  // A new issue, sent and made current; empty when it could not be made.
  virtual QxStr NewAndSubmitIssue(const QxStr& title) = 0;
  virtual void SetRegValueCommand(const QxStr& root_and_key, const QxStr& name, const QxStr& type,
                                  const QxStr& data) = 0;
  // None when the name could lead out of the issue directory.
  virtual std::optional<QxStr> GetIssueXmlPath(const QxStr& name) = 0;
  virtual std::optional<QxStr> GetIssueCabPath(const QxStr& id) = 0;
  // The file is there, or could be unpacked from its cabinet.
  virtual bool EnsureIssueXml(const QxStr& path) = 0;
  virtual bool EnsureIssueCab(const QxStr& cabinet) = 0;
  virtual void DeleteIssueFiles(const QxStr& name) = 0;

 protected:
  ~CommandHost() = default;
};

class CommandProcessor {
 public:
  explicit CommandProcessor(CommandHost& host) : host_(host) {}

  // `output_found` tells whether the agent gave a stream to answer in; without one, the command
  // ends with it once the user, server and template are set. `answer` takes what is answered.
  HRESULT Run(std::string_view line, HRESULT output_found, IStream& answer);

 private:
  void AnswerExpandedIssue(const QxStr& issue_id, IStream& answer);
  void AnswerIssueCabinet(const QxStr& issue_id, IStream& answer);

  CommandHost& host_;
};
