/*
 * Parses a registration script into a tree, then walks that tree to write or delete registry keys.
 * Parser builds ScriptRoot, ScriptKey and ScriptValue records by recursive descent, and the
 * registry is touched only once it has succeeded. Register and Unregister recurse over the same
 * tree, naming each key relative to its parent's handle. Both stop at the first failure and don't
 * undo what was done before it.
 */
#include "cross/util/com/registrar.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "cross/util/config/reg_key.h"

namespace {

// The one answer for a script that fails to parse, be it for its shape, an unknown root or an
// unknown replacement; the parser reports no position or reason.
constexpr HRESULT kBadScript = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);

enum class Mode { kNormal, kNoRemove, kForceRemove, kDelete };

struct ScriptValue {
  QxStr name;  // Empty for the default value.
  DWORD type = REG_SZ;
  QxStr text;
};

struct ScriptKey {
  Mode mode = Mode::kNormal;
  QxStr name;
  std::vector<ScriptValue> values;
  std::vector<ScriptKey> subkeys;
};

struct ScriptRoot {
  HKEY key;
  std::vector<ScriptKey> subkeys;
};

// Next takes tokens off the front of rest_, and the Parse methods call each other as the braces
// nest. The script's text and the replacements are referred to, not copied, so both must outlive
// the parser.
class Parser {
 public:
  Parser(std::string_view script, const ScriptReplacements& replacements)
      : rest_(script), replacements_(replacements) {}

  std::optional<std::vector<ScriptRoot>> ParseScript() {
    std::vector<ScriptRoot> roots;
    while (std::optional<QxStr> token = Next()) {
      const std::optional<HKEY> root = RootKey(*token);
      std::optional<std::vector<ScriptKey>> keys;
      // The order counts: Expect has to consume the opening brace before ParseKeys reads the keys
      // behind it.
      if (!root || !Expect("{") || !(keys = ParseKeys())) return std::nullopt;
      roots.push_back({*root, std::move(*keys)});
    }
    return roots;
  }

 private:
  // Keys up to and including the closing brace.
  std::optional<std::vector<ScriptKey>> ParseKeys() {
    std::vector<ScriptKey> keys;
    for (;;) {
      const std::optional<QxStr> token = Next();
      if (!token) return std::nullopt;
      if (*token == "}") return keys;
      // The new element is filled in place. ParseKey grows only that element's own lists, never
      // this one, so the reference stays valid throughout the recursion.
      if (!ParseKey(*token, keys.emplace_back())) return std::nullopt;
    }
  }

  // A key from its first word: its mode, name and default value, then its values and subkeys in
  // braces.
  bool ParseKey(const QxStr& first, ScriptKey& key) {
    key.mode = ModeOf(first);
    std::optional<QxStr> name = first;
    // A mode word is only a prefix, and the name is the word after it: "NoRemove CLSID" gives
    // kNoRemove and CLSID, a bare "CLSID" gives kNormal.
    if (key.mode != Mode::kNormal && !(name = Next())) return false;
    key.name = *name;
    if (Peek() == "=") {
      Next();
      if (!ParseValue(key.values.emplace_back())) return false;
    }
    // Without a brace the key ends here. The token was only peeked at, so the caller still gets it
    // as the next key or as its closing brace.
    if (Peek() != "{") return true;
    Next();
    for (;;) {
      const std::optional<QxStr> token = Next();
      if (!token) return false;
      if (*token == "}") return true;
      // A leading "val", in any case, makes this a value and any other word a subkey. A subkey
      // called val therefore needs a mode word before it.
      if (token->CompareNoCase("val") != 0) {
        if (!ParseKey(*token, key.subkeys.emplace_back())) return false;
        continue;
      }
      ScriptValue& value = key.values.emplace_back();
      const std::optional<QxStr> value_name = Next();
      if (!value_name || !Expect("=") || !ParseValue(value)) return false;
      value.name = *value_name;
    }
  }

  // Takes the kind, s or d, and then the text. A number is kept as text here and converted in
  // WriteValue; any other kind fails the parse.
  bool ParseValue(ScriptValue& value) {
    const std::optional<QxStr> kind = Next();
    const std::optional<QxStr> text = Next();
    if (!kind || !text) return false;
    value.text = *text;
    if (kind->CompareNoCase("s") == 0) return true;
    value.type = REG_DWORD;
    return kind->CompareNoCase("d") == 0;
  }

  static Mode ModeOf(const QxStr& word) {
    if (word.CompareNoCase("NoRemove") == 0) return Mode::kNoRemove;
    if (word.CompareNoCase("ForceRemove") == 0) return Mode::kForceRemove;
    if (word.CompareNoCase("Delete") == 0) return Mode::kDelete;
    return Mode::kNormal;
  }

  static std::optional<HKEY> RootKey(const QxStr& name) {
    static const struct {
      const char* short_name;
      const char* long_name;
      HKEY key;
    } kRoots[] = {
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    };
    for (const auto& root : kRoots) {
      if (name.CompareNoCase(root.short_name) == 0 || name.CompareNoCase(root.long_name) == 0) {
        return root.key;
      }
    }
    return std::nullopt;
  }

  // An empty optional equals no token, so the end of the text fails here as well.
  bool Expect(std::string_view token) { return Next() == token; }

  // Runs Next and puts rest_ back, so the token is worked out a second time when it is really
  // taken.
  std::optional<QxStr> Peek() {
    const std::string_view saved = rest_;
    std::optional<QxStr> token = Next();
    rest_ = saved;
    return token;
  }

  // Yields "=", a quoted text or a bare word. Outside quotes "=" ends a word and stands alone, so
  // "a=s" is three tokens even without blanks. Empty at the end of the text, for an unclosed quote
  // and when Replace fails.
  std::optional<QxStr> Next() {
    // Control characters count as blanks too. The cast keeps bytes from 0x80 up from comparing as
    // negative numbers and being skipped.
    while (!rest_.empty() && static_cast<unsigned char>(rest_.front()) <= ' ') {
      rest_.remove_prefix(1);
    }
    if (rest_.empty()) return std::nullopt;
    if (rest_.front() == '=') {
      rest_.remove_prefix(1);
      return QxStr("=");
    }
    std::string raw;
    if (rest_.front() == '\'') {
      for (std::size_t i = 1;; ++i) {
        if (i >= rest_.size()) return std::nullopt;
        if (rest_[i] != '\'') {
          raw += rest_[i];
        } else if (i + 1 < rest_.size() && rest_[i + 1] == '\'') {
          // A doubled quote adds one quote and the scan goes on, so 'it''s' becomes it's.
          raw += rest_[++i];
        } else {
          // The closing quote is at index i, so i + 1 characters go, the opening quote among them.
          rest_.remove_prefix(i + 1);
          break;
        }
      }
    } else {
      std::size_t end = 0;
      while (end < rest_.size() && static_cast<unsigned char>(rest_[end]) > ' ' &&
             rest_[end] != '=') {
        ++end;
      }
      raw = rest_.substr(0, end);
      rest_.remove_prefix(end);
    }
    return Replace(raw);
  }

  // Replacing after the quotes are gone, so that a replacement can't change the script's shape.
  std::optional<QxStr> Replace(std::string_view raw) const {
    QxStr text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '%') {
        text += raw[i];
        continue;
      }
      const std::size_t end = raw.find('%', i + 1);
      // A percent sign without a partner fails the parse instead of staying as text.
      if (end == std::string_view::npos) return std::nullopt;
      const std::string_view name = raw.substr(i + 1, end - i - 1);
      if (name.empty()) {
        text += '%';
      } else {
        const auto found = std::find_if(replacements_.begin(), replacements_.end(),
                                        [&](const auto& entry) { return entry.first == name; });
        // An unknown name fails too, so that no entry is written with an unreplaced macro in it.
        if (found == replacements_.end()) return std::nullopt;
        // The inserted text isn't scanned again, so a percent sign within a path stays as it is.
        text += found->second;
      }
      i = end;
    }
    return text;
  }

  // The unread part of the script. It only ever shrinks, except when Peek restores it.
  std::string_view rest_;
  const ScriptReplacements& replacements_;
};

// ERROR_SUCCESS becomes S_OK, so a status can be passed through without a test.
HRESULT ToResult(LSTATUS status) { return HRESULT_FROM_WIN32(status); }

HRESULT WriteValue(const RegKey& key, const ScriptValue& value) {
  if (value.type == REG_DWORD) {
    // Base ten only: "16" writes 16, while "0x10" writes 0, because reading stops at the x.
    return ToResult(key.WriteDword(value.name, std::strtoul(value.text.c_str(), nullptr, 10)));
  }
  return ToResult(key.WriteString(value.name, value.text));
}

HRESULT Register(HKEY parent, const ScriptKey& key) {
  if (key.mode == Mode::kDelete || key.mode == Mode::kForceRemove) {
    const LSTATUS status = DeleteRegTree(parent, key.name);
    // A key that isn't there needs no deleting, which is the usual case at a first registration.
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return ToResult(status);
    if (key.mode == Mode::kDelete) return S_OK;
  }
  // This handle must stay open through both loops, because values and subkeys are written relative
  // to it.
  const RegKey opened = RegKey::Create(parent, key.name, KEY_ALL_ACCESS);
  if (!opened) return ToResult(opened.GetStatus());
  for (const ScriptValue& value : key.values) {
    if (const HRESULT result = WriteValue(opened, value); FAILED(result)) return result;
  }
  for (const ScriptKey& subkey : key.subkeys) {
    if (const HRESULT result = Register(opened.Get(), subkey); FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT Unregister(HKEY parent, const ScriptKey& key) {
  // Registration only removes such a key, so there is nothing of it to take away.
  if (key.mode == Mode::kDelete) return S_OK;
  if (key.mode != Mode::kNoRemove) {
    // The whole tree goes, with any entries that others have put there. A key shared with other
    // software, as CLSID is, must therefore be marked NoRemove.
    const LSTATUS status = DeleteRegTree(parent, key.name);
    return status == ERROR_FILE_NOT_FOUND ? S_OK : ToResult(status);
  }
  // A key that is kept also keeps its own values; just the subkeys are looked at. If the key is
  // missing, there is nothing below it to remove and that counts as success.
  const RegKey opened = RegKey::Open(parent, key.name, KEY_ALL_ACCESS);
  if (!opened)
    return opened.GetStatus() == ERROR_FILE_NOT_FOUND ? S_OK : ToResult(opened.GetStatus());
  for (const ScriptKey& subkey : key.subkeys) {
    if (const HRESULT result = Unregister(opened.Get(), subkey); FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace

HRESULT RunRegistrationScript(std::string_view script, const ScriptReplacements& replacements,
                              Registration registration) {
  const std::optional<std::vector<ScriptRoot>> roots = Parser(script, replacements).ParseScript();
  if (!roots) return kBadScript;
  for (const ScriptRoot& root : *roots) {
    for (const ScriptKey& key : root.subkeys) {
      const HRESULT result = registration == Registration::kRegister ? Register(root.key, key)
                                                                     : Unregister(root.key, key);
      if (FAILED(result)) return result;
    }
  }
  return S_OK;
}

HRESULT RunRegistrationResource(HMODULE module, UINT id, const ScriptReplacements& replacements,
                                Registration registration) {
  const HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "REGISTRY");
  const HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return HRESULT_FROM_WIN32(ERROR_RESOURCE_NAME_NOT_FOUND);
  // Resource data carries no terminator, so the length has to come from SizeofResource.
  const std::string_view script(static_cast<const char*>(data), SizeofResource(module, found));
  return RunRegistrationScript(script, replacements, registration);
}
