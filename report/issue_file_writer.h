// Writing an issue document as a CIM-XML issue file, in the layout that the support server reads:
// UTF-8, CR LF line ends, three blanks of indentation per level.
#pragma once

#include <string_view>

#include "cross/util/text/qx_str.h"
#include "cross/util/xml/xml_tree.h"
#include "report/issue_document.h"

// How the texts of one write are put into the file.
struct IssueWriteForm {
  QxStr issue_encoding;
  // Every host and value in Base64.
  bool encode = false;
};

// Adds the elements of one instance below its VALUE.OBJECTWITHPATH element.
void QxWriteCimInstance(QwXMLNode object, const QxCimInstance& instance,
                        const IssueWriteForm& form);

// The document as an XML tree, ready to be saved with escaping off.
void QxBuildIssueTree(QwXMLTree& tree, const QxIssueDocument& document, const IssueWriteForm& form);

// The file is written beside the target and takes its place, so a failed write leaves the old one
// whole; the failure is on the thread's error list. Ends the document's encoded form, which
// covers exactly one write.
bool QxWriteIssueFile(const QxStr& path, QxIssueDocument& document);

// The Base64 text of the text's bytes.
void QxEncodeBase64Value(std::string_view text, QxStr& result);
