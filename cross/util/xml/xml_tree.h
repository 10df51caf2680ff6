// An XML document in memory: loaded from a file or a text, searched by paths, edited through
// element handles and saved as indented UTF-8.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_error.h"
#include "cross/util/xml/xml_node.h"
#include "cross/util/xml/xml_parser.h"
#include "cross/util/xml/xml_records.h"

enum class IfMissing { kFail, kCreate };

// Empty, loaded, or created (a document that was never loaded, which can be edited and saved but
// is never valid). Every handle on a tree dangles once it is cleared, reloaded or destroyed. A load
// leaves its outcome in the thread's XML error code, and the tree keeps its own copy, so that what
// another tree's load does later on this thread changes nothing of what this one reports.
class QwXMLTree {
 public:
  QwXMLTree() = default;
  QwXMLTree(const QwXMLTree&) = delete;
  QwXMLTree& operator=(const QwXMLTree&) = delete;
  // Resets the calling thread's XML error code.
  ~QwXMLTree();

  // A missing file fails with XML error 0, or gives an empty created tree. One that is there but
  // can't be opened is never created anew: that fails, with XML error 2 when creating was asked.
  bool LoadFile(const QxStr& path, XmlTrim trim = XmlTrim::kYes,
                IfMissing if_missing = IfMissing::kFail);
  // Takes ANSI text. A text that fails leaves no error position behind.
  bool LoadBuffer(std::string_view text, XmlTrim trim = XmlTrim::kYes);
  // Keeps the name.
  void Clear();
  bool Create();

  // Of the tree's last load.
  bool HasError() const { return load_error_ != kXmlNoError; }
  bool IsParseError() const { return load_error_ == kXmlParseError; }
  // Empty for a valid tree.
  QxStr GetErrorText() const;
  // 0 unless the tree's last load failed on malformed text.
  int GetErrorLine() const;
  int GetErrorColumn() const;
  // Why the tree is not valid, on one line; none when it is.
  std::optional<QxStr> GetErrorReport() const;

  // Loaded, and the load went without an error.
  bool IsValid() const;
  // Invalid unless the tree is valid.
  QwXMLNode GetRoot() const;
  QwXMLNodeEnum EnumNodes() const;
  // From the loaded XML declaration; none without one.
  std::optional<QxStr> GetVersion() const;
  std::optional<QxStr> GetEncoding() const;

  // A path names elements level by level, separated by '/'. Below a valid start element its first
  // step names the start's children; otherwise the first step is the root's name. Every step but
  // the last follows its first match only; the list receives all matches of the last.
  bool FindNodes(std::string_view path, QwXMLNodeList& list, const QwXMLNode& start = {}) const;
  QwXMLNode FindNode(std::string_view path, const QwXMLNode& start = {}) const;

  // Replaces the root.
  QwXMLNode CreateRoot(std::string_view name);
  QwXMLNode AddChildWithText(QwXMLNode element, std::string_view name, std::string_view text,
                             XmlText form) {
    return element.AddChildWithText(name, text, form);
  }
  QwXMLNode AddChild(QwXMLNode element, std::string_view name) { return element.AddChild(name); }
  bool SetName(QwXMLNode element, std::string_view name) { return element.SetName(name); }
  bool SetText(QwXMLNode element, std::string_view text, XmlText form) {
    return element.SetText(text, form);
  }
  bool DeleteNode(QwXMLNode element) { return element.Delete(); }
  bool DeleteChildren(QwXMLNode element, std::string_view name) {
    return element.DeleteChildren(name);
  }
  QwXMLAttr SetAttribute(QwXMLNode element, std::string_view name, std::string_view value) {
    return element.SetAttribute(name, value);
  }
  bool RemoveAttribute(QwXMLNode element, std::string_view name) {
    return element.RemoveAttribute(name);
  }

  // Writes to the path, or to the tree's name, through a file beside it that then takes its
  // place, so that a failure leaves the old file whole. Makes the missing folders. A failure is
  // on the thread's error list.
  bool SaveFile(XmlEscape escape, const std::optional<QxStr>& path = std::nullopt) const;
  bool Save(const std::optional<QxStr>& path = std::nullopt) const {
    return SaveFile(XmlEscape::kNo, path);
  }

 private:
  bool ReadFrom(const QxStr& path, XmlTrim trim, IfMissing if_missing);

  std::unique_ptr<QwXMLDocument> document_;
  // Of the last load, successful or not.
  std::optional<QwXMLParsePosition> parse_;
  // The XML error code that the last load left.
  DWORD load_error_ = kXmlNoError;
  // The file's path, or "buffer".
  QxStr name_;
};

// The steps of a path, of which only the first 259 bytes count; empty steps are left out.
std::vector<QxStr> QwXMLSplitPath(std::string_view path);
