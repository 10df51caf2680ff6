#include "collect/sources/reg_scan.h"

#include <string>

#include "tests/support/test.h"
#include "tests/support/test_context.h"
#include "tests/support/test_registry.h"

namespace {

using namespace std::string_literals;

constexpr char kVendor[] = "SOFTWARE\\Vendor";

class RegScan : public testing::Test {
 protected:
  RegScan() {
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App1", "Version", "1.0");
    SetRegDword(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App1", "Count", 3);
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\App2\\Sub", "Version", "2.0");
    SetRegData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Data", "Bin", REG_BINARY, "\x01\xAB\xFF");
    SetRegData(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Data", "Short", REG_DWORD, "\x07");
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Data", "Markup", "<b>&amp;\"'");
    // A name longer than any fixed buffer must not hide the values after it.
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Long", std::string(300, 'n'), "long");
    SetRegString(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Long", "After", "after");
    SetRegString(HKEY_CURRENT_USER, "Software\\Mine", "Version", "user");
  }

  std::vector<QxStr> Scan(QxKVList attributes, const char* template_text, bool expect = true) {
    std::vector<QxStr> texts;
    EXPECT_EQ(QxRegScanPattern("host", "bob", attributes, template_text,
                               [&](const QxStr& text) {
                                 texts.push_back(text);
                                 return true;
                               }),
              expect);
    EXPECT_FALSE(attributes.GetValue("PATTERN"));
    EXPECT_FALSE(attributes.GetValue("DWORD_FORMAT"));
    return texts;
  }

  TestContext context_{{"ProviderId", "prov"}};
  TestRegistry registry_;
};

TEST_F(RegScan, EachMatchExpandsTheTemplate) {
  const struct {
    const char* pattern;
    const char* template_text;
    std::vector<QxStr> texts;
  } cases[] = {
      // The asterisk spans backslashes, and the walk stays below the fixed part.
      {"HKLM\\SOFTWARE\\Vendor\\*-Version", "%1%=%REGDATA%;", {"App1=1.0;", "App2\\Sub=2.0;"}},
      // A key comes before its values, with neither name nor data; the values come in the
      // registry's order.
      {"HKLM\\software\\vendor\\App1-*",
       "[%REGVALUE%|%REGDATA%|%1%]",
       {"[||]", "[Count|0x00000003 (3)|Count]", "[Version|1.0|Version]"}},
      {"HKLM\\SOFTWARE\\Vendor\\Data-Bin", "%REGDATA%", {"01 AB FF "}},
      {"HKLM\\SOFTWARE\\Vendor\\Data-Short", "%REGDATA%", {"0x00000007 (7)"}},
      // What the registry holds stays data in the markup; the template keeps its own text.
      {"HKLM\\SOFTWARE\\Vendor\\Data-Markup",
       "<V a='&amp;\xE9'>%REGDATA%</V>",
       {"<V a='&amp;\xE9'>&lt;b&gt;&amp;amp;&quot;&apos;</V>"}},
      {"HKLM\\SOFTWARE\\Vendor\\Long-After", "%REGDATA%", {"after"}},
      {"HKLM\\SOFTWARE\\Vendor\\[A-B]pp?-Version", "%REGDATA%", {"1.0"}},
      // Without a fixed part both whole roots are walked.
      {"*-Version", "%REGDATA%", {"1.0", "2.0", "user"}},
      {"HKCU\\Software\\*-Version",
       "%HOST%/%USERNAME%/%PROVIDER%/%REGDATA%",
       {"host/bob/prov/user"}},
      // Match texts carry the short names of the roots.
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\*-Version", "%REGDATA%", {}},
      {"HKLM\\SOFTWARE\\Missing\\*", "%REGDATA%", {}},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(Scan({{"PATTERN", entry.pattern}}, entry.template_text), entry.texts)
        << entry.pattern;
  }
}

TEST_F(RegScan, AttributesBecomeMacrosThatMayReadTheRegistry) {
  const QxKVList attributes = {
      {"PATTERN", "HKLM\\SOFTWARE\\Vendor\\*-Version"},
      {"COUNT", "HKLM\\SOFTWARE\\Vendor\\%PATTERN1%-Count"},
      {"HOST", "not the host"},
      {"NAMESPACE", "root/<x>"},
  };
  const char* const text = "%COUNT%|%REGDATA%|%HOST%|%NAMESPACE%";
  QxKVList hex = attributes;
  hex.SetValue("DWORD_FORMAT", "HEX");
  EXPECT_EQ(Scan(hex, text),
            (std::vector<QxStr>{"0x00000003|1.0|host|root/&lt;x&gt;", "|2.0|host|root/&lt;x&gt;"}));
  QxKVList integer = attributes;
  integer.SetValue("DWORD_FORMAT", "INT");
  EXPECT_EQ(Scan(integer, text)[0], "3|1.0|host|root/&lt;x&gt;");
  QxKVList lower = attributes;
  lower.SetValue("DWORD_FORMAT", "hex");
  EXPECT_EQ(Scan(lower, text)[0], "0x00000003 (3)|1.0|host|root/&lt;x&gt;");

  EXPECT_TRUE(Scan({{"NAMESPACE", "root"}, {"DWORD_FORMAT", "INT"}}, text, false).empty());
}

TEST_F(RegScan, WalkStartsBelowTheFixedPart) {
  const struct {
    const char* pattern;
    std::optional<QxStr> prefix;
  } cases[] = {
      {"*-x", std::nullopt},
      {"?KLM\\A-x", std::nullopt},
      {"HKLM\\A\\B*-x", "HKLM\\A\\"},
      {"HKLM\\A\\B\\*", "HKLM\\A\\B\\"},
      {"HKLM\\A\\B-x", "HKLM\\A\\"},
      {"HKLM*", "HKLM"},
      {"HKCU\\Software\\[U-W]endor\\*-Version", "HKCU\\Software\\"},
      {"[H]KLM\\A-x", std::nullopt},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(QxRegScanFixedPrefix(entry.pattern), entry.prefix) << entry.pattern;
  }
}

}  // namespace
