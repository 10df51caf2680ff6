// The readers of texts that come from outside: registry item lines, stored secrets, URLs and
// command lines.
#include "collect/sources/reg_item.h"
#include "control/site_lock/url_check.h"
#include "cross/util/location/unc_object.h"
#include "cross/util/text/command_line.h"
#include "cross/util/text/hex.h"
#include "tests/fuzz/readers.h"
#include "transport/credentials/stored_secret.h"
#include "transport/http/http_transport.h"

namespace {

constexpr Encoding kEncodings[] = {Encoding::kAnsi, Encoding::kUtf8, Encoding::kUtf16};

std::vector<std::string> RegItemSamples(const FuzzScratch&) {
  struct Sample {
    HKEY root;
    const char* path;
    const char* name;
    DWORD type;
    std::string_view data;
    DWORD flags;
  };
  const Sample items[] = {
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App", "Path", REG_SZ, "C:\\App\\", kItemIsValue},
      {HKEY_CURRENT_USER,
       "Software\\Vendor",
       "List",
       REG_MULTI_SZ,
       {"a\0b\0\0", 5},
       kItemIsValue | kItemMergeMultiSz},
      {HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "Count", REG_DWORD, {"\x01\0\0\0", 4}, kItemIsValue},
      {HKEY_CLASSES_ROOT, "CLSID\\{1}", "", REG_NONE, "", kItemIsKey},
      {HKEY_USERS, ".DEFAULT\\Caf\xE9", "Bin", REG_BINARY, "\xFF\x00\x7F", kItemIsValue},
  };
  std::vector<std::string> lines;
  for (const Sample& sample : items) {
    QxItemReg item;
    item.SetRoot(sample.root);
    item.SetKeyPath(sample.path);
    item.SetValueName(sample.name);
    item.SetType(sample.type);
    item.SetData(AsBytes(sample.data));
    item.SetFlags(sample.flags);
    for (const Encoding encoding : kEncodings) lines.push_back(item.FormatLine(encoding));
  }
  return lines;
}

void ReadRegItem(const std::string& input, FuzzScratch&) {
  for (const Encoding encoding : kEncodings) {
    QxItemReg item;
    std::size_t end = 0;
    if (item.Parse(input, end, encoding)) {
      item.GetDisplayText();
      item.FormatLine(encoding);
    }
  }
}

std::vector<std::string> SecretSamples(const FuzzScratch&) {
  std::vector<std::string> samples;
  for (const std::string_view plain : {"", "secret", "a password of 16", "caf\xE9 au lait"}) {
    QxDesCbcCipher cipher(kDefaultStoredSecretKey, QxDesCbcCipher::Direction::kEncipher);
    Bytes stored;
    cipher.Update(AsBytes(plain), stored);
    cipher.Final(stored);
    samples.emplace_back(QwBytesToHex(stored).View());
  }
  return samples;
}

void ReadSecret(const std::string& input, FuzzScratch&) {
  for (const bool force : {false, true}) {
    QxStr plain;
    QwDecodeStoredSecret(input, plain, force);
  }
}

std::vector<std::string> UrlSamples(const FuzzScratch&) {
  QxInitHttpTransport();
  std::string identity = "https:help.example";
  identity.append("\3\0\0\0", 4);  // the Internet zone
  return {
      "https://user:pass@help.example:8443/support/issue/x.xml?id=4f2a#top",
      "http://helpdesk/issue/",
      "file:///C:/issues/a.xml",
      "\\\\helpdesk\\support\\issue\\a.cab",
      "C:\\issues\\4f2a.xml",
      "http://a.example;https://b.example\nfile://",
      identity,
  };
}

void ReadUrl(const std::string& input, FuzzScratch&) {
  ZkcSplitUrl(input);
  ZkcMatchUrl(input, "https://Help.Example");
  ZkcMatchUrl("https://help.example/page", input);
  ZkcIsUrlInList("http://helpdesk", input);
  ZkcIsUrlInList(input, "http://helpdesk;https://help.example");
  ZkcParseSecurityId(AsBytes(input), 2083);
  ZkcParseSecurityId(AsBytes(input), 8);
  // The factory splits the location into its parts, and an "http:" one into server and path.
  if (const QxUncObjectPtr location{QxStr(input)}) {
    location->GetFolderPart();
    location->GetFilePart();
  }
}

std::vector<std::string> CommandLineSamples(const FuzzScratch&) {
  return {
      "\"C:\\Program Files\\App\\app.exe\" /a \"b c\" d\\\"e \"f\"\"g\" h\\\\\"i j\"",
      "app.exe a\\\\\\\"b \"\" c",
      "  lead \t tab\\ \"unended",
  };
}

void ReadCommandLine(const std::string& input, FuzzScratch&) {
  QwSplitCommandLine(input);
  QwSplitCommandLine(input, 3, 16);
  QwSplitCommandLine(input, 1, 1);
}

}  // namespace

std::vector<FuzzReader> TextReaders() {
  return {
      {"reg_item", false, RegItemSamples, ReadRegItem},
      {"stored_secret", false, SecretSamples, ReadSecret},
      {"url", false, UrlSamples, ReadUrl},
      {"command_line", false, CommandLineSamples, ReadCommandLine},
  };
}
