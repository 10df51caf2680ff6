// The result files of the agent's fix tool: one error a line, its decimal code, a comma and its
// text, which go on the thread's error list as they are.
#pragma once

#include <cstdio>

#include "cross/util/text/encoding.h"
#include "cross/util/text/qx_str.h"

// ANSI unless the file has a mark. False when the file can't be opened.
bool QwLoadErrorFile(const QxStr& path);

// Pushes one error for each code field and the rest of its line, line end included, in file order.
void QwReadErrorRecords(FILE* file, Encoding encoding);
