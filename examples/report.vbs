' cscript //nologo report.vbs SERVER TEMPLATE: reports this machine, with a note, to the server.
On Error Resume Next
Set control = WScript.CreateObject("VNTL.Caseloom") : Check "create the control"
control.SetCurrentServer WScript.Arguments(0) : Check "set the server"
control.SetDataSpecFile WScript.Arguments(1) : Check "set the template"
id = control.NewIssue("The printer does not print") : Check "make the report"
control.StartXMLIO control.GetIssueFile(id) : Check "open the report"
control.UpdateXMLFile "Notes", "User", "Text", "It stopped after the update", ""
control.EndXMLIO : Check "add the note"
sent = control.SubmitIssue(id, "Kl_Machine,Notes") : Check "send the report"
WScript.Echo "Sent " & id & ": " & sent & ", the server answered " & control.GetLastError()

Sub Check(step)
  If Err.Number <> 0 Then WScript.Echo "Failed to " & step & ": " & Err.Description : WScript.Quit 1
End Sub
