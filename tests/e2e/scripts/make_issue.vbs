' Makes a report from a template and names it. The template and the data directory are the
' arguments.
Option Explicit
On Error Resume Next

Dim control, id
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataSpecFile WScript.Arguments(0)
control.SetDataDirectory WScript.Arguments(1)
id = control.NewIssue("Every command")
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo id
Set control = Nothing
WScript.Echo "ok"
