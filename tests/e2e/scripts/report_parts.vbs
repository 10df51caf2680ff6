' Reads a report's sections, instances, properties and header, deletes a property and an
' instance, and reads the saved report again. The report's path is the argument; it prints each
' method's name and what showed that it worked.
Option Explicit
On Error Resume Next

Dim control, path
path = WScript.Arguments(0)
Set control = WScript.CreateObject("VNTL.Caseloom")
control.StartXMLIO path
Say "StartXMLIO", control.GetXMLSections("")
Say "GetXMLSections", control.GetXMLSections("Printers")
Say "GetXMLKeys", control.GetXMLKeys("Printers", "P1")
Say "GetXMLSectionAttrValue", control.GetXMLSectionAttrValue("Printers", "HostName") & " " & _
                              control.GetXMLSectionAttrValue("Printers", "Namespace")
Say "GetUploadDataAttribute", control.GetUploadDataAttribute("ProblemDescription") & "/" & _
                              control.GetUploadDataAttribute("Severity")
control.DeleteXMLKey "Printers", "P1", "Port"
control.DeleteXMLInstance "Printers", "P2"
control.EndXMLIO

' What was deleted is gone from the file, not only from the session.
control.StartXMLIO path
Say "DeleteXMLKey", control.GetXMLKeys("Printers", "P1")
Say "DeleteXMLInstance", control.GetXMLSections("Printers")
control.EndXMLIO
Say "EndXMLIO", "ended"
' A report that is not open has nothing to read.
control.GetXMLSections ""
SayError "GetXMLSections"
Say "ExpandMacros", control.ExpandMacros(path, "%Notes::N1::Text% on %Printers::?::Driver%")
WScript.Echo "ok"
