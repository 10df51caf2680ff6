' A page's whole edit of one report: read it, change a value, withhold a section, describe the
' problem and save. The report's path is the argument.
Option Explicit
On Error Resume Next

Dim control, path
path = WScript.Arguments(0)
Set control = WScript.CreateObject("VNTL.Caseloom")
control.StartXMLIO path
WScript.Echo "sections " & control.GetXMLSections("")
WScript.Echo "driver " & control.GetXMLValue("Printers", "P1", "Driver")
WScript.Echo "updated " & control.UpdateXMLFile("Printers", "P1", "Port", "USB & <1>", "")
control.DeleteXMLSection "Secret"
WScript.Echo "set " & control.SetUploadDataAttribute("ProblemDescription", "It broke")
control.EndXMLIO
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo "ok"
