' Makes a report under a name of the page's choosing in a folder of the test's own, marks it as
' the current one, and deletes it. The arguments are the template and the folder; it prints each
' method's name and what showed that it worked.
Option Explicit
On Error Resume Next

Dim control
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataSpecFile WScript.Arguments(0)
' A file URL with forward slashes names the folder too.
control.SetDataDirectory "file://" & Replace(WScript.Arguments(1), "\", "/")
Say "SetDataDirectory", control.GetDataDirectory()
control.NewIssueEx "Named by the page", "case-2"
Say "NewIssueEx", control.GetIssueFile("case-2")
Say "GetIssueFile", "[" & control.GetIssueFile("case-3") & "]"
control.SetCurrentIssue "case-2"
Say "SetCurrentIssue", control.GetCurrentIssue()
control.SetCurrentIssue ""
Say "GetCurrentIssue", "[" & control.GetCurrentIssue() & "]"
control.SetCurrentIssue "case-2"
control.DeleteXMLIssueId "case-2"
Say "DeleteXMLIssueId", "[" & control.GetCurrentIssue() & "][" & control.GetIssueFile("case-2") & "]"
WScript.Echo "ok"
