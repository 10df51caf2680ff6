' Drives the registered control as a page's VBScript would, and prints what it answers.
Option Explicit
On Error Resume Next

Dim control
' WSH creates the object itself: the engine's own CreateObject gives the object a site, which
' needs services that cscript lacks under Wine.
Set control = WScript.CreateObject("VNTL.Caseloom")
If Err.Number <> 0 Then Fail "create", Err.Number

WScript.Echo "version " & control.ModuleVersion
WScript.Echo "exceptions " & control.ErrorExceptionsEnabled()

control.EnableExtension String(4096, "x")
WScript.Echo "too long " & Hex(Err.Number)
Err.Clear

control.GetHistoryFile
WScript.Echo "history " & Hex(Err.Number)
Err.Clear

control.EnableErrorExceptions False
WScript.Echo "exceptions " & control.ErrorExceptionsEnabled()
WScript.Echo "last error " & control.GetLastError()
If Err.Number <> 0 Then Fail "calls", Err.Number

WScript.Echo "ok"

Sub Fail(what, number)
  WScript.Echo what & " failed: " & Hex(number)
  WScript.Quit 1
End Sub
