#include "cross/util/xml/xml_tree.h"

#include <thread>

#include "cross/util/base/handle.h"
#include "cross/util/diagnostics/error_list.h"
#include "cross/util/xml/xml_error.h"
#include "tests/support/test.h"
#include "tests/support/test_folder.h"

namespace {

constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n\r\n";

class XmlTree : public testing::Test {
 protected:
  XmlTree() { QxClearErrors(); }

  // Loads the text as a file and saves it again.
  std::string SaveLoaded(std::string_view text, XmlEscape escape = XmlEscape::kNo) {
    QwXMLTree tree;
    EXPECT_TRUE(tree.LoadFile(folder_.Write("in.xml", text)));
    EXPECT_TRUE(tree.SaveFile(escape, folder_.Path("out.xml")));
    return folder_.Read("out.xml");
  }

  TestFolder folder_;
};

TEST_F(XmlTree, SavesOneElementALineInUtf8) {
  EXPECT_EQ(SaveLoaded("<?xml version='1.0' encoding='ISO-8859-1'?>\n"
                       "<root>\n  <child a='1'>text \xE9</child>\n  <empty b='2'></empty>\n"
                       "  <code><![CDATA[if (a < b)]]></code>\n</root>"),
            std::string(kDeclaration) +
                "<root>\r\n"
                "   <child a=\"1\">text \xC3\xA9</child>\r\n"
                "   <empty b=\"2\"/>\r\n"
                "   <code>\r\n<![CDATA[\r\nif (a < b)\r\n]]>\r\n   </code>\r\n"
                "</root>\r\n");
  EXPECT_EQ(SaveLoaded("<r/>"), std::string(kDeclaration) + "<r>\r\n</r>\r\n");
}

TEST_F(XmlTree, ARawValueCannotBreakTheFile) {
  struct Case {
    std::string_view stored;
    std::string_view read_back;
  };
  for (const Case& test : {
           Case{"a]]><injected/><![CDATA[b", "a]]><injected/><![CDATA[b"},
           Case{"]]>]]]>", "]]>]]]>"},
           Case{"x\x01y\x1Fz\tend", "xyz\tend"},
           Case{"one\r\ntwo\rthree\nfour", "one\ntwo\nthree\nfour"},
       }) {
    QwXMLTree tree;
    ASSERT_TRUE(tree.Create());
    tree.CreateRoot("r").AddChildWithText("v", test.stored, XmlText::kCData);
    ASSERT_TRUE(tree.Save(folder_.Path("raw.xml")));

    QwXMLTree copy;
    ASSERT_TRUE(copy.LoadFile(folder_.Path("raw.xml")))
        << copy.GetErrorReport().value_or("").c_str();
    QwXMLNodeEnum walk = copy.EnumNodes();
    ASSERT_TRUE(walk.Next());
    EXPECT_EQ(walk.GetName(), "v");
    EXPECT_TRUE(walk.IsCData());
    EXPECT_EQ(walk.GetText(), test.read_back);
    EXPECT_FALSE(walk.Next()) << walk.GetName().c_str();
  }
}

TEST_F(XmlTree, APlainTextKeepsOneLineBreakPerCrLf) {
  QwXMLTree tree;
  ASSERT_TRUE(tree.Create());
  tree.CreateRoot("r").AddChildWithText("v", "a\r\nb\nc", XmlText::kPlain);
  ASSERT_TRUE(tree.SaveFile(XmlEscape::kYes, folder_.Path("lines.xml")));
  EXPECT_THAT(folder_.Read("lines.xml"), testing::HasSubstr("<v>a\r\nb\r\nc</v>"));
  ASSERT_TRUE(tree.LoadFile(folder_.Path("lines.xml")));
  EXPECT_EQ(tree.FindNode("r/v").GetText(), "a\nb\nc");
}

TEST_F(XmlTree, TrimsTextsAsAsked) {
  const std::string_view text = "<r>\n <a> x \n</a> <b> \t </b>\n</r>";
  QwXMLTree tree;
  for (const XmlTrim trim : {XmlTrim::kYes, XmlTrim::kNo}) {
    ASSERT_TRUE(tree.LoadBuffer(text, trim));
    EXPECT_EQ(tree.GetRoot().GetRecord()->text, nullptr);
    EXPECT_EQ(tree.FindNode("r/b").GetRecord()->text, nullptr);
    EXPECT_EQ(tree.FindNode("r/a").GetText(), trim == XmlTrim::kYes ? "x" : " x \n");
  }
}

TEST_F(XmlTree, FindsNodesByPath) {
  QwXMLTree tree;
  ASSERT_TRUE(tree.LoadBuffer("<r><s><g n='1'/><g n='2'/></s><s><g n='3'/></s><t/></r>"));
  QwXMLNodeList list;
  ASSERT_TRUE(tree.FindNodes("//r/s//g/", list));
  EXPECT_EQ(list.GetCount(), 2u);
  ASSERT_TRUE(list.Next());
  EXPECT_EQ(list.GetAttribute("n"), "1");

  EXPECT_TRUE(tree.FindNodes("r", list));
  EXPECT_EQ(list.GetCount(), 0u);
  EXPECT_FALSE(tree.FindNode("r").IsValid());
  EXPECT_FALSE(tree.FindNodes("R/s", list));
  EXPECT_FALSE(tree.FindNodes("r/x", list));
  EXPECT_FALSE(tree.FindNodes("///", list));

  const QwXMLNode s = tree.FindNode("r/s");
  EXPECT_EQ(tree.FindNode("g", s).GetAttribute("n"), "1");
  EXPECT_FALSE(tree.FindNode("r/s/g", s).IsValid());
  EXPECT_EQ(QwXMLSplitPath(std::string(300, 'a') + "/b"), std::vector<QxStr>{QxStr('a', 259)});
}

TEST_F(XmlTree, ReportsWhyALoadFailed) {
  QwXMLTree tree;
  const QxStr missing = folder_.Path("missing.xml");
  EXPECT_FALSE(tree.LoadFile(missing));
  EXPECT_FALSE(tree.HasError());
  EXPECT_EQ(tree.GetErrorReport(), "XML Error: Unknown\tFile: " + missing + "\n");

  EXPECT_TRUE(tree.LoadFile(missing, XmlTrim::kYes, IfMissing::kCreate));
  EXPECT_FALSE(tree.IsValid());
  EXPECT_FALSE(folder_.Has("missing.xml"));
  {
    const QxStr locked = folder_.Write("locked.xml", "<r/>");
    const UniqueHandle holder(
        CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(tree.LoadFile(locked, XmlTrim::kYes, IfMissing::kCreate));
    EXPECT_EQ(tree.GetErrorReport(), "XML Error: Input/Output error\tFile: " + locked + "\n");
  }

  const QxStr broken = folder_.Write("broken.xml", "<r>\n  <a></b>\n</r>");
  EXPECT_FALSE(tree.LoadFile(broken));
  EXPECT_TRUE(tree.IsParseError());
  EXPECT_EQ(tree.GetErrorReport(),
            "Parsing XML Error: mismatched tag\tFile: " + broken + "\tLine: 2\tColumn: 7\n");
  EXPECT_FALSE(tree.GetRoot().IsValid());
  EXPECT_FALSE(tree.FindNode("r").IsValid());

  EXPECT_FALSE(tree.LoadBuffer("<r>"));
  EXPECT_EQ(tree.GetErrorReport(), "Parsing XML Error: \tFile: buffer\tLine: 0\tColumn: 0\n");

  EXPECT_EQ(QwXMLGetErrorString(7), "Unknown error code (7)");
  ASSERT_TRUE(tree.LoadBuffer("<?xml version='1.0'?><r/>"));
  EXPECT_EQ(tree.GetVersion(), "1.0");
  EXPECT_EQ(tree.GetEncoding(), std::nullopt);
  EXPECT_EQ(tree.GetErrorReport(), std::nullopt);
}

TEST_F(XmlTree, KeepsTheOutcomeOfItsOwnLoad) {
  QwXMLTree loaded;
  ASSERT_TRUE(loaded.LoadBuffer("<r><a/></r>"));
  QwXMLTree failed;
  const QxStr broken = folder_.Write("broken.xml", "<r>\n  <a></b>\n</r>");
  EXPECT_FALSE(failed.LoadFile(broken));
  // The thread's code is that of its last load, and the first tree is still whole.
  EXPECT_EQ(QwXMLGetError(), kXmlParseError);
  EXPECT_TRUE(loaded.IsValid());
  EXPECT_FALSE(loaded.HasError());
  EXPECT_EQ(loaded.FindNode("r/a").GetName(), "a");
  EXPECT_EQ(loaded.GetErrorReport(), std::nullopt);

  // A load that works, and a code set by hand, leave the failed tree its own cause.
  QwXMLTree later;
  ASSERT_TRUE(later.LoadBuffer("<r/>"));
  EXPECT_EQ(QwXMLGetError(), kXmlNoError);
  QwXMLSetError(kXmlReadError);
  EXPECT_TRUE(failed.IsParseError());
  EXPECT_EQ(failed.GetErrorReport(),
            "Parsing XML Error: mismatched tag\tFile: " + broken + "\tLine: 2\tColumn: 7\n");
  EXPECT_TRUE(later.IsValid());
}

// Each opens or fails in its own time, and none touches the file.
TEST_F(XmlTree, HostileFilesFailOrOpenSafely) {
  const std::string secret = "the secret";
  const QxStr secret_path = folder_.Write("secret.txt", secret);
  std::string laughs = "<!DOCTYPE r [<!ENTITY a0 'lol'>";
  for (int i = 1; i < 40; ++i)
    laughs += QxStr::Format("<!ENTITY a%d '&a%d;&a%d;'>", i, i - 1, i - 1).View();
  laughs += "]><r>&a39;</r>";
  std::string chain = "<!DOCTYPE r [<!ENTITY e0 'x'>";
  for (int i = 1; i < 20000; ++i) chain += QxStr::Format("<!ENTITY e%d '&e%d;'>", i, i - 1).View();
  chain += "]><r>&e19999;</r>";
  std::string nested;
  for (int i = 0; i < 200000; ++i) nested += "<a>";

  struct Case {
    std::string text;
    bool opens;
  };
  for (const Case& test : {
           Case{"", false},
           Case{"<r><a>", false},
           Case{"<r a='1' a='2'/>", false},
           Case{"\xEF\xBB\xBF<r>\xFF</r>", false},
           Case{laughs, false},
           Case{chain, true},
           Case{nested, false},
           Case{"<!DOCTYPE r [<!ENTITY x SYSTEM '" + std::string(secret_path.View()) +
                    "'>]><r>&x;</r>",
                true},
       }) {
    const QxStr path = folder_.Write("hostile.xml", test.text);
    QwXMLTree tree;
    EXPECT_EQ(tree.LoadFile(path), test.opens) << test.text.substr(0, 40);
    EXPECT_EQ(tree.IsParseError(), !test.opens);
    EXPECT_THAT(tree.GetRoot().GetText().View(), testing::Not(testing::HasSubstr(secret)));
    EXPECT_EQ(folder_.Read("hostile.xml"), test.text);
  }
}

TEST_F(XmlTree, ADeepTreeOpensAndGoes) {
  std::string nested;
  for (int i = 0; i < 100000; ++i) nested += "<a>";
  for (int i = 0; i < 100000; ++i) nested += "</a>";
  QwXMLTree tree;
  ASSERT_TRUE(tree.LoadFile(folder_.Write("deep.xml", nested)));
  QwXMLNodeEnum walk = tree.EnumNodes();
  int deepest = 0;
  while (walk.Next()) deepest = std::max(deepest, walk.GetDepth());
  EXPECT_EQ(deepest, 99999);
  tree.Clear();
  ASSERT_TRUE(tree.LoadFile(folder_.Path("deep.xml")));
  EXPECT_TRUE(tree.GetRoot().GetFirstChild().Delete());
}

TEST_F(XmlTree, AFailedSaveKeepsTheOldFile) {
  QwXMLTree tree;
  ASSERT_TRUE(tree.LoadBuffer("<r><new/></r>"));
  const QxStr target = folder_.Write("sub\\old.xml", "old");

  // The target is held open without sharing, so it can't be replaced.
  const UniqueHandle holder(
      CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder);
  EXPECT_FALSE(tree.Save(target));
  EXPECT_EQ(TakeErrorCodes(), std::vector<DWORD>{kErrWriteFile});
  EXPECT_EQ(folder_.List("sub"), std::vector<QxStr>{"old.xml"});

  EXPECT_FALSE(tree.Save(folder_.Path("sub")));
  EXPECT_FALSE(tree.Save(QxStr()));
  EXPECT_EQ(TakeErrorCodes().size(), 2u);
  EXPECT_FALSE(QwXMLTree().Save(folder_.Path("none.xml")));
}

TEST_F(XmlTree, SavesUnderItsNameAndMakesTheFolders) {
  QwXMLTree tree;
  const QxStr path = folder_.Write("doc.xml", "<r/>");
  ASSERT_TRUE(tree.LoadFile(path));
  tree.GetRoot().AddChild("added");
  ASSERT_TRUE(tree.Save());
  EXPECT_THAT(folder_.Read("doc.xml"), testing::HasSubstr("<added/>"));
  ASSERT_TRUE(tree.Save(folder_.Path("a\\b\\c.xml")));
  EXPECT_TRUE(folder_.Has("a\\b\\c.xml"));
  EXPECT_EQ(folder_.List(), (std::vector<QxStr>{"a", "doc.xml"}));
}

TEST_F(XmlTree, DestroyingATreeClearsOnlyItsOwnThreadsCode) {
  QwXMLSetError(kXmlParseError);
  std::thread([] {
    QwXMLSetError(kXmlReadError);
    { QwXMLTree tree; }
    EXPECT_EQ(QwXMLGetError(), kXmlNoError);
  }).join();
  EXPECT_EQ(QwXMLGetError(), kXmlParseError);
  { QwXMLTree tree; }
  EXPECT_EQ(QwXMLGetError(), kXmlNoError);
}

}  // namespace
