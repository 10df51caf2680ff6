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

   private:
    CommandLock& lock_;
  };

 private:
  // A mutex, since a message-pumping wait can wait on it and it counts its owner's entries.
  UniqueHandle mutex_;
};
