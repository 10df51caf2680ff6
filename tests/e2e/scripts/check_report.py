"""Reads an issue file with Python's own XML parser and checks what a test expects of it.

Arguments: the file, then expectations, each as many times as needed:
  +Class                      an instance of the class is there
  -Class                      none is
  #Class=N                    N instances of the class are there
  Class/Instance              that instance is there; -Class/Instance: it is not
  Class/Instance/Property=value   that property has that value
  Class/Instance/Property~pattern its value matches the shell-style pattern
  Class/Instance/Property@Attribute=value   its VALUE element has that attribute
  -Class/Instance/Property    the instance is there without that property
  valid:DTD                   every instance, with its path, validates against that DTD (xmllint)
The instance is a key value, or a shell-style pattern that one of the key values matches; the
property "(key)" is the name of the key binding. "@FILE" reads further expectations from a UTF-8
file, one a line. Every expectation that fails is named on standard error.
"""
import fnmatch
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def read_instances(path):
    instances = {}
    for instance in ElementTree.parse(path).getroot().iter("VALUE.OBJECTWITHPATH"):
        class_name = instance.find("INSTANCEPATH/INSTANCENAME").get("CLASSNAME")
        binding = instance.find("INSTANCEPATH/INSTANCENAME/KEYBINDING")
        name = binding.findtext("KEYVALUE") or ""
        properties = {"(key)": (binding.get("NAME"), {})}
        for prop in instance.iter("PROPERTY"):
            value = prop.find("VALUE")
            properties[prop.get("NAME")] = (
                (value.text or "") if value is not None else "",
                dict(value.attrib) if value is not None else {},
            )
        instances.setdefault(class_name, []).append((name, properties))
    return instances


def matching(instances, class_name, name):
    return [p for n, p in instances.get(class_name, []) if n == name or fnmatch.fnmatchcase(n, name)]


def validates(path, dtd):
    for instance in ElementTree.parse(path).getroot().iter("VALUE.OBJECTWITHPATH"):
        with tempfile.NamedTemporaryFile(suffix=".xml") as alone:
            alone.write(ElementTree.tostring(instance, encoding="utf-8"))
            alone.flush()
            if subprocess.run(["xmllint", "--noout", "--dtdvalid", dtd, alone.name]).returncode:
                return False
    return True


def holds(instances, expectation):
    if expectation.startswith("#"):
        class_name, count = expectation[1:].split("=", 1)
        return len(instances.get(class_name, [])) == int(count)
    absent = expectation.startswith("-")
    if absent or expectation.startswith("+"):
        expectation = expectation[1:]
    path, operator, wanted = expectation, "", ""
    signs = [(expectation.find(sign), sign) for sign in "=~@" if sign in expectation]
    if signs:
        where, operator = min(signs)
        path, wanted = expectation[:where], expectation[where + 1 :]
    parts = path.split("/", 2)
    if len(parts) == 1:
        return (parts[0] in instances) != absent
    found = matching(instances, parts[0], parts[1])
    if len(parts) == 2:
        return bool(found) != absent
    values = [p[parts[2]] for p in found if parts[2] in p]
    if absent:
        return bool(found) and not values
    if operator == "=":
        return any(value == wanted for value, _ in values)
    if operator == "~":
        return any(fnmatch.fnmatchcase(value, wanted) for value, _ in values)
    if operator == "@":
        attribute, value = wanted.split("=", 1)
        return any(attributes.get(attribute) == value for _, attributes in values)
    return bool(values)


def main(path, arguments):
    expectations = []
    for argument in arguments:
        if argument.startswith("@"):
            with open(argument[1:], encoding="utf-8") as lines:
                expectations += [line.rstrip("\r\n") for line in lines if line.strip()]
        else:
            expectations.append(argument)
    instances = read_instances(path)
    failed = [
        e
        for e in expectations
        if not (validates(path, e[6:]) if e.startswith("valid:") else holds(instances, e))
    ]
    for expectation in failed:
        print(f"not so: {expectation}", file=sys.stderr)
    if failed:
        sys.exit(1)


main(sys.argv[1], sys.argv[2:])
