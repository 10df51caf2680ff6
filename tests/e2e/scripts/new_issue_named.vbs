' Makes a report under each id given, from a template. The arguments are the template, the data
' directory and the ids; for each id it prints the id, whether the report was made, and the
' description of the error that the page got.
Option Explicit
On Error Resume Next

Dim control, i, made
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataSpecFile WScript.Arguments(0)
control.SetDataDirectory WScript.Arguments(1)
For i = 2 To WScript.Arguments.Count - 1
  control.NewIssueEx "The printer does not print", WScript.Arguments(i)
  made = (Err.Number = 0)
  WScript.Echo WScript.Arguments(i) & " " & made & " " & Replace(Err.Description, vbLf, " ")
  Err.Clear
Next
