' Opens a report under the spelling of its path that it is given, withholds a section and sends
' the report with every section it still has. The arguments are the server root, the folder of
' the reports, the spelling, the folder that a relative spelling starts from and, to send the
' report's file with SubmitIssueEx rather than the issue with SubmitIssue, the target URL; it
' prints whether the report was sent and what the server answered.
Option Explicit
On Error Resume Next

Dim control, sent
CreateObject("WScript.Shell").CurrentDirectory = WScript.Arguments(3)
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(0)
control.SetDataDirectory WScript.Arguments(1)
control.StartXMLIO WScript.Arguments(2)
control.DeleteXMLSection "Secret"
If WScript.Arguments.Count > 4 Then
  sent = control.SubmitIssueEx(control.GetIssueFile("issue"), WScript.Arguments(4))
Else
  sent = control.SubmitIssue("issue", "")
End If
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo sent & " " & control.GetLastError()
