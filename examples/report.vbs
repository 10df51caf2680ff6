' cscript //nologo report.vbs SERVER TEMPLATE: reports this machine, with a note, to the server.
On Error Resume Next
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetCurrentServer WScript.Arguments(0)
control.SetDataSpecFile WScript.Arguments(1)
id = control.NewIssue("The printer does not print")
control.StartXMLIO control.GetIssueFile(id)
control.UpdateXMLFile "Notes", "User", "Text", "It stopped after the update", ""
control.EndXMLIO
sent = control.SubmitIssue(id, "Kl_Machine,Notes")
If Err.Number <> 0 Then WScript.Echo "Failed: " & Err.Description : WScript.Quit 1
WScript.Echo "Sent " & id & ": " & sent & ", the server answered " & control.GetLastError()
