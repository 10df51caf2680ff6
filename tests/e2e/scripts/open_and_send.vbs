' Makes a report from a template, opens it for editing, and sends one section of it. The arguments
' are the template, the server root, the folder of the reports and the section; it prints the id,
' the report's sections and what was sent.
Option Explicit
On Error Resume Next

Dim control, id, sent
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(1)
control.SetDataDirectory WScript.Arguments(2)
control.SetDataSpecFile WScript.Arguments(0)
id = control.NewIssue("Made from a template's own instances")
control.StartXMLIO control.GetIssueFile(id)
WScript.Echo id
WScript.Echo "sections " & control.GetXMLSections("")
control.EndXMLIO
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Replace(Err.Description, vbLf, "|")
  WScript.Quit 1
End If
sent = control.SubmitIssue(id, WScript.Arguments(3))
WScript.Echo "sent " & sent & " " & control.GetLastError()
