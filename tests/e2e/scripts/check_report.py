"""Reads an issue file with Python's own XML parser and checks what a test expects of it.

Arguments: the file, then "+Class" (an instance of the class is there), "-Class" (none is), or
"Class/Instance/Property=value" (that property has that value), each as many times as needed.
"""
import sys
import xml.etree.ElementTree as ElementTree


def main(path, expectations):
    root = ElementTree.parse(path).getroot()
    values = {}
    for instance in root.iter("VALUE.OBJECTWITHPATH"):
        class_name = instance.find("INSTANCEPATH/INSTANCENAME").get("CLASSNAME")
        name = instance.find("INSTANCEPATH/INSTANCENAME/KEYBINDING/KEYVALUE").text or ""
        values.setdefault(class_name, {})[name] = {
            p.get("NAME"): (p.findtext("VALUE") or "") for p in instance.iter("PROPERTY")
        }
    for expectation in expectations:
        if expectation.startswith("+") and expectation[1:] not in values:
            sys.exit(f"no instance of {expectation[1:]}")
        if expectation.startswith("-") and expectation[1:] in values:
            sys.exit(f"an instance of {expectation[1:]}")
        if "=" in expectation:
            where, wanted = expectation.split("=", 1)
            class_name, name, prop = where.split("/")
            found = values.get(class_name, {}).get(name, {}).get(prop)
            if found != wanted:
                sys.exit(f"{where} is {found!r}, not {wanted!r}")


main(sys.argv[1], sys.argv[2:])
