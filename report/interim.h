// Small private stand-ins for services of neighbouring folders that the report needs, each to be
// replaced by the real one.
#pragma once

#include "cross/util/system/win32.h"

#include <functional>
#include <optional>
#include <string_view>

#include "cross/util/text/qx_str.h"

namespace report_interim {

// TODO: switch to QwGetDir("DirBin").
QxStr GetBinDirectory();
void SetBinDirectory(const QxStr& directory);

// TODO: switch to ZkcBase64's encoder.
QxStr EncodeBase64(std::string_view bytes);

// The fixed file version of a PE32 image; none when it has no version resource.
// TODO: switch to QxVersionInfo and GetFixedVersion.
std::optional<VS_FIXEDFILEINFO> ReadFixedVersion(const QxStr& path);

// Writes the file under a private name in its directory, which is made when it is missing, and
// renames that into place only when `write` succeeded; otherwise the target stays as it was.
// TODO: switch to the file utilities' "write beside the target, then rename".
bool ReplaceFileWith(const QxStr& path, const std::function<bool(HANDLE file)>& write);

}  // namespace report_interim
