// The client with the agent's fix helper: the files it made, its administrator and its data files.
// Running a command line is left to the kind of client.
#pragma once

#include "cross/util/system/win32.h"

#include <optional>
#include <string_view>

#include "collect/machine/client_base.h"
#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/string_set.h"

// The option bit of Execute that runs the command line through the shell.
inline constexpr DWORD kExecuteShell = 2;

// Looks at a data file that a client read.
class QxDataFileVisitor {
 public:
  virtual ~QxDataFileVisitor() = default;
  virtual BYTE Visit(const QxKVListMap& sections) = 0;
};

class QxClient : public QxClientBase {
 public:
  explicit QxClient(QxStr agent_name = kDefaultAgentName);

  // Drops what was cached for the user before.
  bool SetUser(const QxStr& user_name) override;

  virtual bool GetStateFlag() const { return state_flag_; }
  virtual std::optional<QxStr> GetDataPath(std::string_view file_name,
                                           std::size_t size = MAX_PATH) const;
  // A new empty file in the temporary directory, kept among the created files.
  virtual std::optional<QxStr> MakeTempFileName();
  virtual void SetAdminName(const QxStr& name) { admin_name_ = name; }
  virtual QxStr GetAdminName() const { return admin_name_; }
  virtual void ReleaseCatalog();
  // "actions.dat" is read from the actions directory, every other file from the data directory.
  // The file's header section never reaches the caller.
  virtual bool ReadDataFile(std::string_view file_name, QxKVListMap& sections) const;
  // The visitor's answer, or false when the file can't be read.
  virtual bool VisitDataFile(std::string_view file_name, QxDataFileVisitor& visitor) const;
  // True when the command ran and left no error on the thread's list.
  virtual bool Execute(const QxStr& command_line, const QxStr* path_argument, DWORD options,
                       const QxStr* stdout_file, const QxStr* stderr_file) = 0;
  // With a trailing backslash; empty when Windows has none.
  virtual QxStr GetTempPath(std::size_t size = MAX_PATH) const;

  const QxStrSet& GetCreatedFiles() const { return created_files_; }
  const QxStr& GetServer() const { return server_; }

 protected:
  void AddCreatedFile(const QxStr& path) { created_files_.Add(path); }

 private:
  bool state_flag_ = false;
  // The fix helper's install lines name it; nothing in this class sets it.
  QxStr server_;
  QxStrSet created_files_;
  QxStr admin_name_;
};
