// The registry-pattern scanner: walks the registry below the fixed start of a wildcard pattern,
// and expands a template text once for every key and value whose place matches the pattern.
#pragma once

#include "cross/util/base/win32.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "collect/sources/reg_item.h"
#include "cross/util/keyvalue/kv_list.h"
#include "cross/util/keyvalue/macro.h"
#include "cross/util/text/qx_str.h"

// How DWORD data is written: "INT" 5, "HEX" 0x00000005, the default both, 0x00000005 (5).
enum class QxDwordForm { kDefault, kInt, kHex };

// The matches of one scan, in the order found, and the pattern they matched.
struct QxRegScanContext {
  QxStr pattern;
  std::vector<std::unique_ptr<QxItemReg>> records;
};

// Takes the template expanded for one match; false stops the scan.
using QxRegScanSink = std::function<bool(const QxStr& text)>;

// False when the attributes hold no "PATTERN". Else the template is expanded for each match in
// turn, in the order found, and handed to `sink` before the next: a large template is held once,
// however many the matches. "PATTERN" and "DWORD_FORMAT" are taken out of `attributes`; every
// other attribute becomes a macro of the template, which reads the registry value it names once
// the match's macros are in.
bool QxRegScanPattern(const QxStr& host_name, const QxStr& user_name, QxKVList& attributes,
                      const QxStr& template_text, const QxRegScanSink& sink);

// Up to and including the last backslash before the first wildcard; none when the pattern starts
// with one.
std::optional<QxStr> QxRegScanFixedPrefix(std::string_view pattern);
std::optional<QxStr> QxRegScanPrefixOf(std::string_view pattern);

// Walks the roots that the pattern's prefix names, or the machine's and the user's whole.
bool QxRegScanRoots(QxRegScanContext& context);
// The key, its values, then with `recurse` its subkeys, depth first. False when the key can't be
// opened or asked for its sizes.
bool QxRegScanWalk(HKEY root, const QxStr& key_path, bool recurse, QxRegScanContext& context);
void QxRegScanOnMatch(QxRegScanContext& context, std::string_view match_text, HKEY root,
                      const QxStr& key_path, const char* value_name, DWORD type, ByteView data,
                      DWORD flags);

// Matches without case, and adds "%1%", "%2%" ... with what each asterisk stood for, numbered on
// from `counter`.
bool QxGlobMatch(std::string_view text, std::string_view pattern, QxMacro& macros, long& counter);

QxStr QxRegValueToText(const QxItemReg& record, QxDwordForm form);

// The macros of one match, each value ready for the issue file.
void QxRegScanExpandMatch(QxMacro& macros, const QxStr& host_name, const QxStr& user_name,
                          QxItemReg& record, const QxStr& pattern, const QxKVList& attributes,
                          QxDwordForm form);
