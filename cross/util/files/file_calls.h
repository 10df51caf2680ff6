// The file calls that Windows may refuse with "access denied", and the repair service that such a
// refusal falls back to, in one table. A process whose rights nothing denies can thus still show
// what happens when Windows refuses. Also what an open entry says of itself, which is how a tree
// walk knows a link: Wine makes none.
#pragma once

#include "cross/util/base/win32.h"

#include "cross/util/text/qx_str.h"

struct FileCalls {
  decltype(CopyFileA)* copy_file = CopyFileA;
  decltype(DeleteFileA)* delete_file = DeleteFileA;
  decltype(CreateDirectoryA)* create_directory = CreateDirectoryA;
  decltype(GetFileInformationByHandle)* get_file_information = GetFileInformationByHandle;

  // The privileged repair service, which the DLL sets when it starts. A missing entry refuses.
  bool (*repair_copy_file)(const QxStr& source, const QxStr& destination) = nullptr;
  bool (*repair_delete_file)(const QxStr& path) = nullptr;
  bool (*repair_create_directory)(const QxStr& path) = nullptr;
};

// Process-wide; set at start-up, or by a test before the calls it watches.
FileCalls& QwFileCalls();
