' Opens the file given for editing and prints the sections of the report, or the error that the
' control raised.
Option Explicit
On Error Resume Next

Dim control
Set control = WScript.CreateObject("VNTL.Caseloom")
control.StartXMLIO WScript.Arguments(0)
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Replace(Err.Description, vbLf, "|")
  WScript.Quit 0
End If
WScript.Echo "sections " & control.GetXMLSections("")
control.EndXMLIO
