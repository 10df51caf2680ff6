#include "report/issue_file_reader.h"

#include "cross/util/text/multibyte.h"

namespace {

constexpr char kNoProperty[] = "cannot find instance's property in the xml file";

QxStr Missing(std::string_view path) {
  return QxStr::Format("cannot find node \"%.*s\" in the xml file", static_cast<int>(path.size()),
                       path.data());
}

// Element names are ASCII in every file of this layout, and compared as they are stored, so that
// a report of many elements is walked without a copy of each name.
bool HasName(const QwXMLNode& element, std::string_view name) {
  return element.GetRecord()->name == name;
}

// The first child of that name; invalid when there is none.
QwXMLNode FirstChild(const QwXMLNode& parent, std::string_view name) {
  for (QwXMLNode child = parent.GetFirstChild(); child.IsValid();
       child = parent.GetNextChild(child)) {
    if (HasName(child, name)) return child;
  }
  return {};
}

QxStr Trimmed(QxStr text) {
  if (text.IsEmpty() || (text[0] != ' ' && text[text.GetLength() - 1] != ' ')) return text;
  return QwStrTrim(text);
}

// Gives how many PROPERTY elements there were.
int ReadProperties(const QwXMLNode& instance_element, QxCimInstance& instance) {
  int unnamed = 0;
  int count = 0;
  for (QwXMLNode element = instance_element.GetFirstChild(); element.IsValid();
       element = instance_element.GetNextChild(element)) {
    if (!HasName(element, "PROPERTY")) continue;
    ++count;
    auto property = std::make_unique<QxCimProperty>();
    property->name = Trimmed(element.GetAttribute("NAME"));
    if (property->name.IsEmpty()) property->name = QxStr::Format("_Prop_%d", unnamed++);
    property->type = element.GetAttribute("TYPE");
    if (const QwXMLNode value = FirstChild(element, "VALUE"); value.IsValid()) {
      property->value = value.GetText();
      property->raw = value.IsCData();
      for (QwXMLAttrEnum attribute = value.EnumAttributes(); attribute.Next();) {
        property->valueAttributes.try_emplace(attribute.GetName(), attribute.GetValue());
      }
    }
    instance.AddProperty(std::move(property));
  }
  return count;
}

}  // namespace

int QxReadCimInstance(const QwXMLNode& element, QxCimInstance& instance, QxStr& error) {
  if (EqualsNoCase(element.GetName(), "INSTANCE")) {
    instance.instanceClassName = element.GetAttribute("CLASSNAME");
    if (ReadProperties(element, instance) > 0) return kIssueReadOk;
    error = kNoProperty;
    return kIssueReadFailed;
  }
  // Each step of a path follows the first element of its name.
  const QwXMLNode path = FirstChild(element, "INSTANCEPATH");
  const QwXMLNode namespace_path = FirstChild(path, "NAMESPACEPATH");
  instance.host = FirstChild(namespace_path, "HOST").GetText();
  instance.namespaces.clear();
  const QwXMLNode local_path = FirstChild(namespace_path, "LOCALNAMESPACEPATH");
  for (QwXMLNode child = local_path.GetFirstChild(); child.IsValid();
       child = local_path.GetNextChild(child)) {
    if (HasName(child, "NAMESPACE")) instance.namespaces.push_back(child.GetAttribute("NAME"));
  }
  // An instance that a template gave without a path is written with an empty namespace path, and
  // read back as it was written, without a namespace.
  if (!local_path.IsValid()) {
    error = Missing("INSTANCEPATH/NAMESPACEPATH/LOCALNAMESPACEPATH/NAMESPACE");
    return kIssueReadFailed;
  }

  const QwXMLNode instance_name = FirstChild(path, "INSTANCENAME");
  instance.className = instance_name.GetAttribute("CLASSNAME");
  const QwXMLNode key_binding = FirstChild(instance_name, "KEYBINDING");
  instance.keyName = key_binding.GetAttribute("NAME");
  instance.keyValue = FirstChild(key_binding, "KEYVALUE").GetText();

  const QwXMLNode instance_element = FirstChild(element, "INSTANCE");
  if (!instance_element.IsValid()) {
    error = kNoProperty;
    return kIssueReadFailed;
  }
  instance.instanceClassName = instance_element.GetAttribute("CLASSNAME");
  // An instance whose last property was deleted is read back as it was written, without any.
  ReadProperties(instance_element, instance);
  return kIssueReadOk;
}

int QxReadIssueFile(const QxStr& path, QxIssueDocument& document, QxStr& error) {
  QwXMLTree tree;
  if (!tree.LoadFile(path, XmlTrim::kYes, IfMissing::kFail) || !tree.IsValid()) {
    error = tree.GetErrorReport().value_or("");
    return kIssueReadFailed;
  }
  document.xmlVersion = tree.GetVersion().value_or("");
  document.xmlEncoding = tree.GetEncoding().value_or("");

  constexpr char kUploadDataPath[] = "/UPLOADINFO/UPLOADDATA";
  const QwXMLNode upload = tree.FindNode(kUploadDataPath);
  if (!upload.IsValid()) {
    error = Missing(kUploadDataPath);
    return kIssueReadFailed;
  }
  document.path = path;
  document.userName = upload.GetAttribute("USERNAME");
  document.productId = upload.GetAttribute("PRODUCTID");
  document.productName = upload.GetAttribute("PRODUCTNAME");
  document.problemDescription = upload.GetAttribute("PROBLEMDESCRIPTION");
  document.severity = upload.GetAttribute("Severity");

  constexpr char kSnapshotPath[] = "/UPLOADINFO/DataCollection/Snapshot";
  const QwXMLNode snapshot = tree.FindNode(kSnapshotPath);
  if (!snapshot.IsValid()) {
    error = Missing(kSnapshotPath);
    return kIssueReadFailed;
  }
  document.timestamp = snapshot.GetAttribute("Timestamp");

  const QwXMLNode cim = FirstChild(snapshot, "CIM");
  if (!cim.IsValid()) {
    error = Missing("/UPLOADINFO/DataCollection/Snapshot/CIM");
    return kIssueReadFailed;
  }
  document.cimVersion = cim.GetAttribute("CIMVERSION");
  document.dtdVersion = cim.GetAttribute("DTDVERSION");

  // A report may hold no instance at all, but not lack the group that would hold them.
  const QwXMLNode group = tree.FindNode("DECLARATION/DECLGROUP.WITHPATH", cim);
  if (!group.IsValid()) {
    error = Missing(
        "/UPLOADINFO/DataCollection/Snapshot/CIM/DECLARATION/DECLGROUP.WITHPATH/"
        "VALUE.OBJECTWITHPATH");
    return kIssueReadFailed;
  }
  for (QwXMLNode object = group.GetFirstChild(); object.IsValid();
       object = group.GetNextChild(object)) {
    if (!HasName(object, "VALUE.OBJECTWITHPATH")) continue;
    auto instance = std::make_unique<QxCimInstance>();
    if (QxReadCimInstance(object, *instance, error) != kIssueReadOk) {
      return kIssueReadFailed;
    }
    document.AddInstance(std::move(instance));
  }
  return kIssueReadOk;
}
