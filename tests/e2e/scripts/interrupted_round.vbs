' Changes a report, sends it and lets the control go, naming each step before it takes it, for a
' test that kills it on the way. The arguments are the folder of the reports, the server root,
' the issue's id and the value to write; the last line is "done".
Option Explicit

Dim control, id
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(1)
control.SetDataDirectory WScript.Arguments(0)
id = WScript.Arguments(2)
control.StartXMLIO control.GetIssueFile(id)
control.UpdateXMLFile "Notes", "User", "Round", WScript.Arguments(3), ""
WScript.Echo "EndXMLIO"
control.EndXMLIO
WScript.Echo "SubmitIssue"
If Not control.SubmitIssue(id, "") Then
  WScript.Echo "not sent: " & control.GetLastError()
  WScript.Quit 1
End If
WScript.Echo "release"
Set control = Nothing
WScript.Echo "done"
