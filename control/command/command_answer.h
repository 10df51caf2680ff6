// What a command answers the agent with: ids, and whole issue files and cabinets, written to a
// stream.
#pragma once

#include "cross/util/base/win32.h"

#include <objidl.h>

#include <string_view>

#include "cross/util/com/com_ptr.h"
#include "cross/util/text/qx_str.h"

// The file's bytes as they are, in blocks; a file that can't be opened writes nothing.
void QxWriteFileToStream(IStream& stream, const QxStr& path);

// The text's characters, without a terminating zero.
void QxWriteTextToStream(IStream& stream, std::string_view text);

// An answer is gathered in memory and handed over once the command is done, so that a command
// never waits for the agent's apartment while it holds the control.
ComPtr<IStream> QxMakeAnswerStream();
// Everything written to the answer so far, from its start.
HRESULT QxSendAnswer(IStream& answer, IStream& output);

// The cabinet of an issue, packed afresh from its file when that is there: an older cabinet may
// hold sections that the user has since removed. False when neither is there or packing failed.
bool QxEnsureIssueCab(const QxStr& cabinet);
