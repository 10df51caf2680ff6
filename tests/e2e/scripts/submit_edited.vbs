' Opens a report under the spelling of its path that it is given, withholds a section and sends
' the report with every section it still has. The arguments are the server root, the folder of
' the reports, the spelling and the folder that a relative spelling starts from; it prints
' whether the report was sent and what the server answered.
Option Explicit
On Error Resume Next

Dim control, sent
CreateObject("WScript.Shell").CurrentDirectory = WScript.Arguments(3)
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(0)
control.SetDataDirectory WScript.Arguments(1)
control.StartXMLIO WScript.Arguments(2)
control.DeleteXMLSection "Secret"
sent = control.SubmitIssue("issue", "")
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo sent & " " & control.GetLastError()
