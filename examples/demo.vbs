' A short tour of the control: make a report of this machine, list its sections, withhold one
' from the support server, and send the rest.
'
'   cscript //nologo demo.vbs TEMPLATE SERVER ISSUES
'
' TEMPLATE is the data specification, SERVER the support server's root (a folder or a URL), and
' ISSUES the folder where the reports are kept.
Option Explicit
On Error Resume Next

Const kWithheld = "Kl_Browser"

Dim control, id, path, sections, section, chosen, sent, answer
Set control = WScript.CreateObject("VNTL.Caseloom")
Check "create the control"

control.SetCurrentServer WScript.Arguments(1)
control.SetDataDirectory WScript.Arguments(2)
control.SetDataSpecFile WScript.Arguments(0)
id = control.NewIssue("Demo: the printer does not print")
Check "make a new report"
path = control.GetIssueFile(id)
WScript.Echo "Made report " & id
WScript.Echo "  kept as " & path

control.StartXMLIO path
sections = control.GetXMLSections("")
WScript.Echo "  with the sections " & sections
WScript.Echo "  for the computer " & control.GetXMLValue("Kl_Machine", "Machine", "HostName") & _
             ", running " & control.GetXMLValue("Kl_OperatingSystem", "Windows", "OSName")
control.EndXMLIO
Check "read the report"

chosen = ""
For Each section In Split(sections, ",")
  If section <> kWithheld Then
    If chosen <> "" Then chosen = chosen & ","
    chosen = chosen & section
  End If
Next
WScript.Echo "Withholding " & kWithheld & ", sending " & chosen
sent = control.SubmitIssue(id, chosen)
Check "send the report"
' The server's answer lasts until the next method, so it is read first.
answer = control.GetLastError()
WScript.Echo "Sent to " & control.GetCurrentServer() & ": " & sent & _
             " (the server answered " & answer & ")"
Check "read what the server answered"
' A report that was not sent ends the tour as a failure, whether or not an error came with it.
If Not sent Then WScript.Quit 1

Sub Check(what)
  If Err.Number <> 0 Then
    WScript.Echo "Could not " & what & ": " & Hex(Err.Number) & " " & Err.Description
    WScript.Quit 1
  End If
End Sub
