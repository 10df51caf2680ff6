' Makes a report and sends it, without the browser section, to a server. The arguments are the
' template, the server root and the folder of the reports; it prints the id, what was sent, and
' the description of the error that the submission raised.
Option Explicit
On Error Resume Next

Dim control, id, sent, failure
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(1)
control.SetDataDirectory WScript.Arguments(2)
control.SetDataSpecFile WScript.Arguments(0)
id = control.NewIssue("Sent by a test")
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
sent = False
sent = control.SubmitIssue(id, "Kl_Machine, Kl_Issue")
' A refused upload is an error too, whose description is what a page would show.
failure = Err.Description
Err.Clear
WScript.Echo id
WScript.Echo sent & " " & control.GetLastError()
WScript.Echo failure
