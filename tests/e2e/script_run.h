// A script of the registered DLL's tests started in the background, writing what it says to a
// file, so that a test can watch it, run another beside it, or kill it on the way.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>
#include <string>

#include "cross/util/base/handle.h"
#include "cross/util/text/qx_str.h"

class ScriptRun {
 public:
  static constexpr DWORD kDefaultTimeoutMs = 60 * 1000;

  // Runs the checkout's script with cscript; the script's arguments follow.
  ScriptRun(const QxStr& output_path, const QxStr& source_path, const QxStr& arguments);
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  // A script still running is ended.
  ~ScriptRun();

  explicit operator bool() const { return static_cast<bool>(process_); }
  std::string Output() const;

  // Waits until the script names the step; false when it ended or hung before that.
  bool WaitForStep(const char* step) const;
  // True when the kill found the process still running.
  bool Kill() const;
  // The exit code; none when the script did not end in time.
  std::optional<DWORD> Wait(DWORD timeout_ms = kDefaultTimeoutMs) const;

 private:
  QxStr output_path_;
  UniqueHandle process_;
};
