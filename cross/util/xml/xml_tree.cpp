/*
 * Loads an XML tree from a file or a text, remembers how that load went, and finds elements by
 * path. Both loads clear the tree, reset the thread's error code and feed a parse context, whose
 * document they take only when parsing succeeded. The document, the parse position and the copied
 * error code together decide what the tree reports. Create gives a document without a position,
 * which is what tells a created tree from a loaded one.
 */
#include "cross/util/xml/xml_tree.h"

#include "cross/util/base/win32.h"

#include "cross/util/base/handle.h"
#include "cross/util/files/file_reading.h"
#include "cross/util/text/converted_text.h"
#include "cross/util/text/multibyte.h"
#include "cross/util/text/string_util.h"
#include "cross/util/xml/xml_error.h"
#include "cross/util/xml/xml_text.h"

namespace {

// A file is read in pieces of this size, never whole.
constexpr std::size_t kReadBlockSize = 5000;
constexpr std::size_t kMaxPathLength = MAX_PATH - 1;
constexpr char kPathSeparator = '/';
constexpr const char* kBufferName = "buffer";
constexpr const char* kBufferEncoding = "UTF-8";

std::optional<QxStr> StoredText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return QwConvertedText::AnsiFromUtf8(*text);
}

}  // namespace

QwXMLTree::~QwXMLTree() {
  Clear();
  QwXMLSetError(kXmlNoError);
}

bool QwXMLTree::LoadFile(const QxStr& path, XmlTrim trim, IfMissing if_missing) {
  Clear();
  name_ = path;
  // Without this reset, a missing file, which sets no code of its own, would be reported with the
  // error of some earlier load.
  QwXMLSetError(kXmlNoError);
  const bool loaded = ReadFrom(path, trim, if_missing);
  load_error_ = QwXMLGetError();
  return loaded;
}

bool QwXMLTree::ReadFrom(const QxStr& path, XmlTrim trim, IfMissing if_missing) {
  // Read in blocks, a file that another process rewrote in place meanwhile would be half of each.
  const UniqueHandle file = QwOpenForReading(path, ReadSharing::kReadersOnly);
  if (!file) {
    // A file that is there but can't be read is never taken for a new one, which a save would
    // then write over.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      // Create leaves the parse position empty, so LoadFile returns true here while IsValid stays
      // false.
      return if_missing == IfMissing::kCreate && Create();
    }
    if (if_missing == IfMissing::kCreate) QwXMLSetError(kXmlReadError);
    return false;
  }

  QwXMLParseContext parser(trim);
  bool parsed = true;
  // Only a read of zero bytes ends a successful load, and it still goes to the parser, as the call
  // that tells it the text is complete. A file of 12000 bytes can come as 5000, 5000, 2000 and 0,
  // which makes four Parse calls.
  for (bool end = false; parsed && !end;) {
    char* const block = parser.GetBuffer(kReadBlockSize);
    DWORD read = 0;
    if (!block) {
      parsed = false;
    } else if (!ReadFile(file.Get(), block, kReadBlockSize, &read, nullptr)) {
      QwXMLSetError(kXmlReadError);
      parsed = false;
    } else {
      end = read == 0;
      parsed = parser.Parse(read, end);
    }
  }
  // Kept on failure too, since GetErrorLine and GetErrorColumn take their numbers from it.
  parse_ = parser.GetPosition();
  if (parsed) document_ = parser.TakeDocument();
  return parsed;
}

bool QwXMLTree::LoadBuffer(std::string_view text, XmlTrim trim) {
  Clear();
  name_ = kBufferName;
  QwXMLSetError(kXmlNoError);
  // The text is UTF-8 by now, whatever its declaration says.
  QwXMLParseContext parser(trim, kBufferEncoding);
  const bool parsed = parser.Parse(QwConvertedText::Utf8FromAnsi(text), true);
  load_error_ = QwXMLGetError();
  if (!parsed) return false;
  parse_ = parser.GetPosition();
  document_ = parser.TakeDocument();
  return document_ != nullptr;
}

void QwXMLTree::Clear() {
  document_.reset();
  parse_.reset();
  load_error_ = kXmlNoError;
}

bool QwXMLTree::Create() {
  Clear();
  document_ = QwXMLDocument::Create();
  return document_ != nullptr;
}

QxStr QwXMLTree::GetErrorText() const {
  if (IsValid()) return {};
  if (load_error_ != kXmlParseError) return QwXMLGetErrorString(load_error_);
  return parse_ ? QwXMLParseErrorText(parse_->error) : QxStr();
}

int QwXMLTree::GetErrorLine() const { return parse_ && IsParseError() ? parse_->line : 0; }

int QwXMLTree::GetErrorColumn() const { return parse_ && IsParseError() ? parse_->column : 0; }

std::optional<QxStr> QwXMLTree::GetErrorReport() const {
  if (IsValid()) return std::nullopt;
  switch (load_error_) {
    // Reached for a missing file, a created tree and one that was never loaded: none of them is
    // valid, yet no error code is set.
    case kXmlNoError: return QxStr::Format("XML Error: Unknown\tFile: %s\n", name_.c_str());
    case kXmlParseError:
      return QxStr::Format("Parsing XML Error: %s\tFile: %s\tLine: %d\tColumn: %d\n",
                           GetErrorText().c_str(), name_.c_str(), GetErrorLine(), GetErrorColumn());
    default:
      return QxStr::Format("XML Error: %s\tFile: %s\n", GetErrorText().c_str(), name_.c_str());
  }
}

bool QwXMLTree::IsValid() const { return document_ && parse_ && !HasError(); }

QwXMLNode QwXMLTree::GetRoot() const { return QwXMLNode(IsValid() ? document_->root : nullptr); }

// Unlike GetRoot, this starts at the root of a created tree too.
QwXMLNodeEnum QwXMLTree::EnumNodes() const {
  return QwXMLNodeEnum(document_ ? document_->root : nullptr);
}

std::optional<QxStr> QwXMLTree::GetVersion() const {
  return document_ ? StoredText(document_->version) : std::nullopt;
}

std::optional<QxStr> QwXMLTree::GetEncoding() const {
  return document_ ? StoredText(document_->encoding) : std::nullopt;
}

bool QwXMLTree::FindNodes(std::string_view path, QwXMLNodeList& list,
                          const QwXMLNode& start) const {
  list.Clear();
  const std::vector<QxStr> steps = QwXMLSplitPath(path);
  if (steps.empty()) return false;
  QwXMLNode current = start;
  std::size_t step = 0;
  // Without a start, "a/b/c" checks "a" against the root's name, moves to the first "b" below it,
  // and fills the list with the "c" children of that one.
  if (!current.IsValid()) {
    current = QwXMLNode(document_ ? document_->root : nullptr);
    if (!current.IsValid() || current.GetName() != steps.front()) return false;
    step = 1;
  }
  for (; step < steps.size(); ++step) {
    if (!current.FindChildren(steps[step], list)) return false;
    if (step + 1 < steps.size()) {
      current = QwXMLNode(list.GetItem(0));
      list.Clear();
    }
  }
  return true;
}

QwXMLNode QwXMLTree::FindNode(std::string_view path, const QwXMLNode& start) const {
  QwXMLNodeList list;
  if (!FindNodes(path, list, start) || list.GetCount() == 0) return {};
  return QwXMLNode(list.GetItem(0));
}

QwXMLNode QwXMLTree::CreateRoot(std::string_view name) {
  if (!document_) return {};
  QwXMLNodeRecord* const root = document_->NewElement(QwConvertedText::Utf8FromAnsi(name));
  if (!root) return {};
  // The new element exists before the old root is freed, so a null from NewElement leaves the tree
  // as it was.
  if (document_->root) document_->FreeElement(document_->root);
  document_->root = root;
  return QwXMLNode(root);
}

std::vector<QxStr> QwXMLSplitPath(std::string_view path) {
  std::vector<QxStr> steps;
  // Empty pieces are dropped, so "/a//b/" gives the same two steps as "a/b".
  for (const std::string_view step : SplitText(CutToLength(path, kMaxPathLength), kPathSeparator)) {
    if (!step.empty()) steps.emplace_back(step);
  }
  return steps;
}
