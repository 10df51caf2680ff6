// Builds a thread's context from the provider settings and the agent's configuration file.
#pragma once

#include "cross/util/base/win32.h"

#include <optional>

#include "cross/util/text/qx_str.h"

// Empty arguments stand for none: the "default" provider, the server root of the user's settings
// and the identity's user. False, changing nothing, when the thread has a context and `force` is
// off, or when the provider id could lead a key or folder path elsewhere: one that holds "\", "/"
// or ":", or is made of dots alone.
bool ZkcInitContext(const QxStr& provider_id, const QxStr& server_root, const QxStr& user_name,
                    bool force);

// Blanks trimmed, "/" turned into "\", and a trailing "\"; an empty text stays empty.
QxStr QwNormalizeServerRoot(QxStr text);

// The user's "FANOUT_URL", else the value named after the provider, normalised; a value that was
// not in normal form is written back so. None when the key or the value can't be read.
std::optional<QxStr> QwReadServerRoot(const QxStr& provider_id, const QxStr& user_name, HKEY root,
                                      std::size_t size = MAX_PATH);

// The folder of all users' or of this user's application data.
QxStr ZkcGetAppDataDir(bool common);
