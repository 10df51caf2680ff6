// The client with the agent's fix helper: its command lines, the software catalogue, the files it
// made, its administrator and its data files. Running a command line is left to the kind of client.
#pragma once

#include "cross/util/base/win32.h"

#include <memory>
#include <optional>
#include <string_view>

#include "collect/machine/catalog.h"
#include "collect/machine/client_base.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/text/string_set.h"

// The option bit of Execute that runs the command line through the shell.
inline constexpr DWORD kExecuteShell = 2;
// The option bits that the fix helper's runs with a path pass to Execute.
inline constexpr DWORD kExecuteFixPath = 8;

// The fix helper, which runs from the product's "DirBin" directory and from nowhere else.
inline constexpr char kFixHelper[] = "qxfix.exe";
inline constexpr char kHovExtension[] = ".hov";

// The fix helper's options for the flags: "/cm FLAGS " unless they are 0, then "/nc " with bit 2.
QxStr QxFormatFixOptions(long flags);
// The directory, base name and extension, or the first of "base(1)" to "base(255)" that names no
// file; none when all are taken or the name needs more than `size` bytes with its terminator.
std::optional<QxStr> QxMakeUniqueFileName(std::string_view directory, std::string_view base_name,
                                          std::string_view extension, std::size_t size = MAX_PATH);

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

  // The fix helper's runs. Those that read its result file are true when the run added no error
  // to the thread's list; the others give Execute's result. A value that can't be quoted safely
  // on the command line, or a line longer than the helper takes, fails the run before it starts.
  // The out names join the created files.
  // `out_name` is made by MakeHovFileName; the helper runs even when that fails.
  virtual bool RunFixHov(const QxStr& id, long number, QxStr& out_name, long flags);
  // `out_name` is a unique ".hov" file of the source's base name in the temporary directory.
  virtual bool RunFixPhov(const QxStr& source, QxStr& out_name, long flags);
  virtual bool RunFixInstall(const QxStr& path);
  virtual bool RunFixUninstall(const QxStr& path);
  virtual bool RunFixInstallAhov(const QxStr& source, QxStr& out_name, long flags) {
    return RunFixAhov(source, out_name, flags, true);
  }
  virtual bool RunFixUninstallAhov(const QxStr& source, QxStr& out_name, long flags) {
    return RunFixAhov(source, out_name, flags, false);
  }
  // A unique ".hov" file in the temporary directory named after the id and the number; none for
  // an id that is no plain file name.
  virtual std::optional<QxStr> MakeHovFileName(const QxStr& id, long number);
  // A new empty file in the temporary directory, kept among the created files.
  virtual std::optional<QxStr> MakeTempFileName();
  virtual bool RunFixPublish(const QxStr& id, const QxStr& path);
  virtual bool RunFixDqor(const QxStr& id, DWORD version);
  virtual bool RunFixLabel(const QxStr& id, DWORD version, const QxStr& label);
  // `out_name` is a new temporary file, which joins the created files however the run ends.
  virtual bool RunFixGqor(const QxStr& id, DWORD version, QxStr& out_name);
  virtual void SetAdminName(const QxStr& name) { admin_name_ = name; }
  virtual QxStr GetAdminName() const { return admin_name_; }
  // Through the shell's "copy"; a path that the shell would read otherwise than as written fails.
  virtual bool CopyFile(const QxStr& source, const QxStr& target);
  virtual bool CopyFileAlt(const QxStr& source, const QxStr& target) {
    return CopyFile(source, target);
  }
  // The catalogue in "DirQor"; false for none.
  virtual bool LoadCatalog(QxSoftwareCatalog* catalog);
  // Loaded at first use; none when that fails, and the next call tries again.
  virtual QxSoftwareCatalog* GetCatalog();
  virtual void ReleaseCatalog() { catalog_.reset(); }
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
  virtual bool RunFixAhov(const QxStr& source, QxStr& out_name, long flags, bool install);

  const QxStrSet& GetCreatedFiles() const { return created_files_; }
  const QxStr& GetServer() const { return server_; }

 protected:
  void AddCreatedFile(const QxStr& path) { created_files_.Add(path); }
  std::unique_ptr<QxSoftwareCatalog>& CatalogSlot() { return catalog_; }

 private:
  // Runs the fix helper from "DirBin" with the arguments.
  bool RunFixHelper(const QxStr& arguments, const QxStr* path_argument, DWORD options,
                    const QxStr* stdout_file, const QxStr* stderr_file);
  // Runs the fix helper and reads its result file; true when no error was added since `mark`.
  bool RunFixReadingResult(const ErrorMark& mark, const QxStr& arguments,
                           const QxStr* path_argument, DWORD options, const QxStr* stdout_file);
  // A command line of at most the length that the helper takes.
  bool RunFixLine(const QxStr& command_line, const QxStr* path_argument, DWORD options,
                  const QxStr* stdout_file, const QxStr* stderr_file);
  // Installs or uninstalls; the result file is left to Execute.
  bool RunFixSetup(const QxStr& path, bool install);
  // The unique ".hov" file of the source's base name.
  std::optional<QxStr> MakeSourceHovFileName(const QxStr& source);

  bool state_flag_ = false;
  std::unique_ptr<QxSoftwareCatalog> catalog_;
  // The fix helper's install lines name it; nothing in this class sets it.
  QxStr server_;
  QxStrSet created_files_;
  QxStr admin_name_;
};
