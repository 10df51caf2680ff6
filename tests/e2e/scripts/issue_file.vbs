' Asks for the file of a report in a folder, which unpacks it when it is kept packed. The arguments
' are the folder and the report's id; it prints the file in brackets and the error raised.
Option Explicit
On Error Resume Next

Dim control, path
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataDirectory WScript.Arguments(0)
path = control.GetIssueFile(WScript.Arguments(1))
WScript.Echo "[" & path & "]"
WScript.Echo Replace(Err.Description, vbLf, "|")
