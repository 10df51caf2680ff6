#include "cross/util/xml/xml_error.h"

#include "cross/util/base/per_thread.h"

namespace {

PerThread<DWORD>& ThreadCodes() {
  static PerThread<DWORD> codes;
  return codes;
}

}  // namespace

DWORD QwXMLGetError() { return ThreadCodes().Get(); }

void QwXMLSetError(DWORD code) { ThreadCodes().Get() = code; }

QxStr QwXMLGetErrorString(DWORD code) {
  switch (code) {
    case kXmlNoError: return "No error";
    case kXmlOutOfMemory: return "Out of memory";
    case kXmlReadError: return "Input/Output error";
    case kXmlParseError: return "Internal Expat parser error";
    default: return QxStr::Format("Unknown error code (%d)", static_cast<int>(code));
  }
}
