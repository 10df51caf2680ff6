' The routines that the method scripts share, appended to a copy of each before it runs.

' Prints a method's answer, or ends the script at the first call that failed.
Sub Say(method, answer)
  If Err.Number <> 0 Then
    WScript.Echo "failed before " & method & ": " & Hex(Err.Number) & " " & Err.Description
    WScript.Quit 1
  End If
  WScript.Echo method & " " & answer
End Sub

' Prints the error of the call before, which was meant to fail, with its description on one
' line, and clears it.
Sub SayError(method)
  WScript.Echo method & " error " & Hex(Err.Number) & " " & Replace(Err.Description, vbLf, "|")
  Err.Clear
End Sub
