' Writes, reads and deletes values of a key of the test's own through the product's and the
' general registry methods, and asks for the agent's information. The argument is the key's name
' below "Software\Vantrell"; it prints each method's name and what showed that it worked.
Option Explicit
On Error Resume Next

Dim control, product, key
product = WScript.Arguments(0)
key = "Software\Vantrell\" & product
Set control = WScript.CreateObject("VNTL.Caseloom")
Say "SetRegValue", control.SetRegValue("HKCU", product, "Greeting", "hello")
' A product key may start with a slash.
Say "GetRegValue", control.GetRegValue("HKCU", "/" & product, "Greeting")
Say "SetRegValueEx", control.SetRegValueEx("HKCU", key, "Count", "reg_dword", "42")
Say "GetRegValueEx", control.GetRegValueEx("HKCU", key, "Count") & " " & _
                     control.GetRegValueEx("HKCU", "\" & key, "Greeting")
Say "RegistryDelete", control.RegistryDelete("HKCU", key, "Count") & _
                      " [" & control.GetRegValueEx("HKCU", key, "Count") & "] " & _
                      control.RegistryDelete("HKCU", key, "") & _
                      " [" & control.GetRegValue("HKCU", product, "Greeting") & "]"
control.GetRegValue "HKCR", product, "Greeting"
SayError "GetRegValue"
control.SetRegValueEx "HKCU", key, "Count", "REG_BINARY", "1"
SayError "SetRegValueEx"
Say "GetZKCAgentInfo", control.GetZKCAgentInfo("info", "nbt") & " " & _
                       control.GetZKCAgentInfo("dynamics", "isResident")
Say "GetUserName", control.GetUserName()
WScript.Echo "ok"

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
