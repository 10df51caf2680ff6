// Keeps a page's calls and a running agent command apart, so that one thread at a time uses the
// control's members.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"

// Recursive, so that a command may call the control's own methods. A thread of a single-threaded
// apartment goes on serving calls into its apartment while it waits, so a page that waits for a
// command never stops the calls that the command makes back into the page's or agent's apartment.
class CommandLock {
 public:
  CommandLock();
  CommandLock(const CommandLock&) = delete;
  CommandLock& operator=(const CommandLock&) = delete;

  class Hold {
   public:
    explicit Hold(CommandLock& lock);
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold();

    // Whether the thread held the lock already: a call into the control while another of its
    // calls on this thread still works, made by the control's own code or dispatched by a wait.
    bool IsNested() const { return nested_; }

   private:
    CommandLock& lock_;
    bool nested_ = false;
  };

 private:
  // A mutex, since a message-pumping wait can wait on it and it counts its owner's entries.
  UniqueHandle mutex_;
  // The holder's entries; only the holder changes it.
  int depth_ = 0;
};
