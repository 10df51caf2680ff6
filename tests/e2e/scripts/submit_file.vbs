' Sends a report file to a server's folder, and then to one that refuses it, with error
' exceptions off. The arguments are the file and the two folders' URLs; it prints each method's
' name and what showed that it worked.
Option Explicit
On Error Resume Next

Dim control, sent
Set control = WScript.CreateObject("VNTL.Caseloom")
control.EnableErrorExceptions False
sent = control.SubmitIssueEx(WScript.Arguments(0), WScript.Arguments(1))
Say "SubmitIssueEx", sent & " " & control.GetLastError()
sent = control.SubmitIssueEx(WScript.Arguments(0), WScript.Arguments(2))
Say "GetLastError", sent & " " & control.GetLastError()
Say "GetLastErrorMsg", control.GetLastErrorMsg()
WScript.Echo "ok"
