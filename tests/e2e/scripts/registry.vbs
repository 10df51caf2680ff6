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
