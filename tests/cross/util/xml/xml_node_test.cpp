#include "cross/util/xml/xml_node.h"

#include "cross/util/xml/xml_error.h"
#include "cross/util/xml/xml_text.h"
#include "cross/util/xml/xml_tree.h"
#include "tests/support/test.h"
#include "tests/support/test_context.h"

namespace {

// The children's names, walked both ways, so that a broken back link shows too.
std::string ChildNames(const QwXMLNode& parent) {
  std::string forward;
  for (QwXMLNode child = parent.GetFirstChild(); child.IsValid();
       child = parent.GetNextChild(child)) {
    forward += child.GetName().View();
  }
  std::string backward;
  for (const QwXMLNodeRecord* child = parent.GetRecord()->last_child; child;
       child = child->previous) {
    backward.insert(0, child->name);
  }
  EXPECT_EQ(forward, backward);
  EXPECT_EQ(parent.GetRecord()->child_count, forward.size());
  return forward;
}

std::string AttributeText(const QwXMLNode& element) {
  std::string text;
  for (QwXMLAttrEnum attribute = element.EnumAttributes(); attribute.Next();) {
    (text += attribute.GetName().View()) += "=" + std::string(attribute.GetValue().View()) + ";";
  }
  EXPECT_EQ(element.GetRecord()->attributes.count, std::ranges::count(text, ';'));
  return text;
}

class XmlNode : public testing::Test {
 protected:
  XmlNode() {
    EXPECT_TRUE(tree_.Create());
    root_ = tree_.CreateRoot("R");
  }

  QwXMLTree tree_;
  QwXMLNode root_;
};

TEST_F(XmlNode, ReplacingAnAttributeKeepsItsPlace) {
  root_.SetAttribute("a", "1");
  root_.SetAttribute("b", "2");
  root_.SetAttribute("c", "3");
  EXPECT_EQ(root_.SetAttribute("b", "new").GetValue(), "new");
  EXPECT_EQ(AttributeText(root_), "a=1;b=new;c=3;");
  EXPECT_TRUE(root_.RemoveAttribute("a"));
  EXPECT_TRUE(root_.RemoveAttribute("missing"));
  root_.SetAttribute("empty", "");
  EXPECT_EQ(AttributeText(root_), "b=new;c=3;empty=;");
  EXPECT_EQ(root_.QueryAttribute("empty"), QxStr());
  EXPECT_EQ(root_.QueryAttribute("B"), std::nullopt);
  EXPECT_EQ(root_.GetAttribute("missing"), "");
  root_.RemoveAllAttributes();
  EXPECT_EQ(AttributeText(root_), "");
  root_.SetAttribute("z", "9");
  EXPECT_EQ(AttributeText(root_), "z=9;");
}

TEST_F(XmlNode, DeletingAnyChildKeepsTheSiblingsLinked) {
  for (const char* name : {"a", "b", "c", "d", "e"}) root_.AddChild(name).AddChild("x");
  QwXMLNodeList found;
  for (const char* name : {"c", "a", "e"}) {
    ASSERT_TRUE(root_.FindChildren(name, found));
    ASSERT_TRUE(found.Next());
    QwXMLNode child = found.GetNode();
    EXPECT_TRUE(child.Delete());
    EXPECT_FALSE(child.IsValid());
  }
  EXPECT_EQ(ChildNames(root_), "bd");
  root_.AddChild("b");
  EXPECT_TRUE(root_.DeleteChildren("b"));
  EXPECT_TRUE(root_.DeleteChildren("none"));
  EXPECT_EQ(ChildNames(root_), "d");
}

TEST_F(XmlNode, FindsChildrenByTheirExactName) {
  root_.AddChild("Item");
  root_.AddChild("item");
  root_.AddChild("Item");
  QwXMLNodeList list;
  ASSERT_TRUE(root_.FindChildren("Item", list));
  EXPECT_EQ(list.GetCount(), 2u);
  EXPECT_FALSE(root_.FindChildren("ITEM", list));
  EXPECT_EQ(list.GetCount(), 2u);
  int taken = 0;
  while (list.Next()) ++taken;
  EXPECT_EQ(taken, 2);
  EXPECT_EQ(list.GetIndex(), 2u);
  list.Reset();
  EXPECT_FALSE(list.IsValid());
  EXPECT_TRUE(list.Next());
}

TEST_F(XmlNode, WalksTheSubtreeDepthFirst) {
  QwXMLNode a = root_.AddChild("A");
  a.AddChild("A1");
  a.AddChild("A2");
  root_.AddChild("B");

  QwXMLNodeEnum walk = root_.EnumNodes();
  EXPECT_EQ(walk.GetName(), "R");
  std::string visited;
  while (walk.Next()) (visited += walk.GetName().View()) += ",";
  EXPECT_EQ(visited, "A,A1,A2,B,");

  walk.Reset();
  EXPECT_EQ(walk.GetName(), "R");
  EXPECT_FALSE(walk.NextSibling());
  ASSERT_TRUE(walk.Next() && walk.FirstChild());
  EXPECT_EQ(walk.GetName(), "A1");
  EXPECT_EQ(walk.GetDepth(), 2);
  EXPECT_TRUE(walk.NextSibling());
  EXPECT_EQ(walk.GetName(), "A2");
  EXPECT_FALSE(walk.NextSibling());
  EXPECT_EQ(walk.GetName(), "A2");
  EXPECT_TRUE(walk.Next());
  EXPECT_EQ(walk.GetName(), "B");
  EXPECT_EQ(QwXMLNodeEnum().GetDepth(), -1);
}

TEST_F(XmlNode, ConvertsBetweenAnsiAndTheStoredUtf8) {
  QwXMLNode child = root_.AddChildWithText("caf\xE9", "\xE9t\xE9", XmlText::kPlain);
  EXPECT_STREQ(child.GetRecord()->name, "caf\xC3\xA9");
  EXPECT_EQ(child.GetText(), "\xE9t\xE9");
  EXPECT_EQ(child.GetTextW(), L"\u00E9t\u00E9");
  child.SetAttribute("\xE9", "\xE9");
  EXPECT_EQ(child.GetAttribute("\xE9"), "\xE9");

  // Whatever a text begins with, it is ANSI: the tree never takes a caller's bytes for UTF-8.
  const std::string marked = "{:::3E9A5C71-2B84-4F0D-9A63-C18E7D2F05B9:::}\xE9";
  child.SetText(marked, XmlText::kCData);
  EXPECT_EQ(std::string(child.GetRecord()->text), marked.substr(0, marked.size() - 1) + "\xC3\xA9");
  EXPECT_EQ(child.GetText(), marked);
  EXPECT_TRUE(child.IsCData());
}

TEST_F(XmlNode, ExpandsTheProviderIdOnce) {
  EXPECT_EQ(QwXMLExpandProviderId("a%PROVIDERID%b%PROVIDERID%%providerid%", "%PROVIDERID%"),
            "a%PROVIDERID%b%PROVIDERID%%providerid%");
  const TestContext context({{"ProviderId", "acme"}});
  root_.SetAttribute("path", "%PROVIDERID%\\x");
  root_.SetText("[%PROVIDERID%]", XmlText::kPlain);
  EXPECT_EQ(root_.GetAttribute("path"), "acme\\x");
  EXPECT_EQ(root_.GetText(), "[acme]");
  EXPECT_EQ(root_.GetTextW(), L"[%PROVIDERID%]");
  EXPECT_EQ(root_.EnumAttributes().GetValue(), "");
}

TEST_F(XmlNode, AnInvalidHandleDoesNothing) {
  QwXMLNode none;
  QwXMLNodeList list;
  EXPECT_FALSE(none.AddChild("a").IsValid());
  EXPECT_FALSE(none.SetText("t", XmlText::kPlain));
  EXPECT_FALSE(none.SetName("n"));
  EXPECT_FALSE(none.Delete());
  EXPECT_FALSE(none.FindChildren("a", list));
  EXPECT_EQ(none.SetAttribute("a", "1").GetName(), "");
  EXPECT_EQ(none.GetXml(XmlEscape::kNo), std::nullopt);
  EXPECT_FALSE(none.EnumAttributes().Next());
  EXPECT_FALSE(none.EnumNodes().Next());
  EXPECT_EQ(none.GetText(), "");
  EXPECT_EQ(QwXMLGetError(), kXmlNoError);
}

TEST_F(XmlNode, GivesItsSubtreeAsIndentedText) {
  QwXMLNode list = root_.AddChild("list");
  list.AddChildWithText("item", "a<b", XmlText::kPlain).SetAttribute("n", "\"1\"");
  list.AddChild("empty");
  EXPECT_EQ(list.GetXml(XmlEscape::kYes),
            "         <list>\r\n"
            "            <item n=\"&quot;1&quot;\">a&lt;b</item>\r\n"
            "            <empty/>\r\n"
            "         </list>\r\n");
  EXPECT_THAT(list.GetXml(XmlEscape::kNo)->View(),
              testing::HasSubstr("<item n=\"\"1\"\">a<b</item>"));
  EXPECT_EQ(list.GetXml(XmlEscape::kYes, XmlIndent::kNo),
            "<list>\r\n<item n=\"&quot;1&quot;\">a&lt;b</item>\r\n<empty/>\r\n</list>\r\n");
}

TEST_F(XmlNode, ACreatedTreeIsNeverValid) {
  EXPECT_FALSE(tree_.IsValid());
  EXPECT_FALSE(tree_.GetRoot().IsValid());
  EXPECT_EQ(tree_.EnumNodes().GetName(), "R");
  EXPECT_TRUE(tree_.CreateRoot("S").IsValid());
  EXPECT_EQ(tree_.EnumNodes().GetName(), "S");
  EXPECT_FALSE(tree_.DeleteNode(QwXMLNode()));
}

}  // namespace
