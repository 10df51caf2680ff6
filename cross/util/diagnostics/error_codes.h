// The system's own error codes.
#pragma once

#include "cross/util/base/win32.h"

#include "resources/string_ids.h"

inline constexpr DWORD kOwnErrorBit = 0x20000000;

// The code whose text is the given entry of the string table.
constexpr DWORD OwnError(UINT string_id) { return kOwnErrorBit + (string_id - IDS_ERR_BASE); }

inline constexpr DWORD kErrFileNotFound = OwnError(IDS_ERR_FILE_NOT_FOUND);
inline constexpr DWORD kErrCopyFile = OwnError(IDS_ERR_COPY_FILE);
inline constexpr DWORD kErrMoveFile = OwnError(IDS_ERR_MOVE_FILE);
inline constexpr DWORD kErrUnknownPlatform = OwnError(IDS_ERR_UNKNOWN_PLATFORM);
inline constexpr DWORD kErrSetEnvironment = OwnError(IDS_ERR_SET_ENVIRONMENT);
inline constexpr DWORD kErrBufferTooSmall = OwnError(IDS_ERR_BUFFER_TOO_SMALL);
inline constexpr DWORD kErrDecrypt = OwnError(IDS_ERR_DECRYPT);
inline constexpr DWORD kErrCompress = OwnError(IDS_ERR_COMPRESS);
inline constexpr DWORD kErrDecompress = OwnError(IDS_ERR_DECOMPRESS);
inline constexpr DWORD kErrArchiveTooLarge = OwnError(IDS_ERR_ARCHIVE_TOO_LARGE);
inline constexpr DWORD kErrInvalidSearchObject = OwnError(IDS_ERR_INVALID_SEARCH_OBJECT);
inline constexpr DWORD kErrReadObject = OwnError(IDS_ERR_READ_OBJECT);
inline constexpr DWORD kErrSampleObject = OwnError(IDS_ERR_SAMPLE_OBJECT);
inline constexpr DWORD kErrWriteObject = OwnError(IDS_ERR_WRITE_OBJECT);
inline constexpr DWORD kErrCopyOnReboot = OwnError(IDS_ERR_COPY_ON_REBOOT);
inline constexpr DWORD kErrDeleteOnReboot = OwnError(IDS_ERR_DELETE_ON_REBOOT);
inline constexpr DWORD kErrNoSidForUser = OwnError(IDS_ERR_NO_SID_FOR_USER);
inline constexpr DWORD kErrNoKeyForSid = OwnError(IDS_ERR_NO_KEY_FOR_SID);
inline constexpr DWORD kErrUnknownProtocol = OwnError(IDS_ERR_UNKNOWN_PROTOCOL);
inline constexpr DWORD kErrWriteFile = OwnError(IDS_ERR_WRITE_FILE);
inline constexpr DWORD kErrNovell = OwnError(IDS_ERR_NOVELL);
inline constexpr DWORD kErrSkippedOlderFile = OwnError(IDS_ERR_SKIPPED_OLDER_FILE);
inline constexpr DWORD kErrSetServer = OwnError(IDS_ERR_SET_SERVER);
inline constexpr DWORD kErrHttpObject = OwnError(IDS_ERR_HTTP_OBJECT);
inline constexpr DWORD kErrIncludeTooDeep = OwnError(IDS_ERR_INCLUDE_TOO_DEEP);
inline constexpr DWORD kErrNotSystemFolder = OwnError(IDS_ERR_NOT_SYSTEM_FOLDER);

// True for the codes that report a success with a remark.
constexpr bool QxIsInformationalError(DWORD code) {
  return code == kErrCopyOnReboot || code == kErrDeleteOnReboot || code == kErrSkippedOlderFile;
}
