// Reading a text file line by line, however long its lines are.
#pragma once

#include <optional>

#include "cross/util/keyvalue/pending_text.h"

// The next line with its line end, joined from the pieces in which the file hands it over, so that
// a long line is never taken for two.
std::optional<QxStr> QxReadWholeLine(keyvalue_pending::TextFile& file);
