#include "report/issue_file_reader.h"

#include "cross/util/text/multibyte.h"

namespace {

constexpr char kNoProperty[] = "cannot find instance's property in the xml file";

QxStr Missing(std::string_view path) {
  return QxStr::Format("cannot find node \"%.*s\" in the xml file", static_cast<int>(path.size()),
                       path.data());
}

// The first child of that name; invalid when there is none.
QwXMLNode FirstChild(const QwXMLNode& parent, std::string_view name) {
  QwXMLNodeList children;
  return parent.FindChildren(name, children) && children.Next() ? children.GetNode() : QwXMLNode();
}

void ReadProperties(const QwXMLNode& instance_element, QxCimInstance& instance) {
  QwXMLNodeList properties;
  if (!instance_element.FindChildren("PROPERTY", properties)) return;
  int unnamed = 0;
  while (properties.Next()) {
    auto property = std::make_unique<QxCimProperty>();
    property->name = QwStrTrim(properties.GetAttribute("NAME"));
    if (property->name.IsEmpty()) property->name = QxStr::Format("_Prop_%d", unnamed++);
    property->type = properties.GetAttribute("TYPE");
    if (const QwXMLNode value = FirstChild(properties, "VALUE"); value.IsValid()) {
      property->value = value.GetText();
      property->raw = value.IsCData();
      for (QwXMLAttrEnum attribute = value.EnumAttributes(); attribute.Next();) {
        property->valueAttributes.try_emplace(attribute.GetName(), attribute.GetValue());
      }
    }
    instance.AddProperty(std::move(property));
  }
}

}  // namespace

int QxReadCimInstance(const QwXMLTree& tree, const QwXMLNode& element, QxCimInstance& instance,
                      QxStr& error) {
  if (EqualsNoCase(element.GetName(), "INSTANCE")) {
    instance.instanceClassName = element.GetAttribute("CLASSNAME");
    ReadProperties(element, instance);
    return kIssueReadOk;
  }
  instance.host = tree.FindNode("INSTANCEPATH/NAMESPACEPATH/HOST", element).GetText();
  instance.namespaces.clear();
  constexpr char kNamespacePath[] = "INSTANCEPATH/NAMESPACEPATH/LOCALNAMESPACEPATH/NAMESPACE";
  QwXMLNodeList namespaces;
  if (!tree.FindNodes(kNamespacePath, namespaces, element) || namespaces.GetCount() == 0) {
    error = Missing(kNamespacePath);
    return kIssueReadFailed;
  }
  while (namespaces.Next()) instance.namespaces.push_back(namespaces.GetAttribute("NAME"));

  const QwXMLNode instance_name = tree.FindNode("INSTANCEPATH/INSTANCENAME", element);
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
  QwXMLNodeList objects;
  group.FindChildren("VALUE.OBJECTWITHPATH", objects);
  while (objects.Next()) {
    auto instance = std::make_unique<QxCimInstance>();
    if (QxReadCimInstance(tree, objects, *instance, error) != kIssueReadOk) {
      return kIssueReadFailed;
    }
    document.AddInstance(std::move(instance));
  }
  return kIssueReadOk;
}
