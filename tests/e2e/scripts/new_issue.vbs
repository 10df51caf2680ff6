' Makes a report of this machine from a template and reads a few of its facts back. The template
' and the data directory are the arguments.
Option Explicit
On Error Resume Next

Dim control, id, path
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataSpecFile WScript.Arguments(0)
control.SetDataDirectory WScript.Arguments(1)
id = control.NewIssue("The printer does not print")
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
path = control.GetIssueFile(id)
control.StartXMLIO path
WScript.Echo "id " & id
WScript.Echo "host " & control.GetXMLValue("Kl_Machine", "Machine", "HostName")
WScript.Echo "user " & control.GetXMLValue("Kl_Machine", "Machine", "UserName")
WScript.Echo "windows " & control.GetXMLValue("Kl_OperatingSystem", "Windows", "OSName")
WScript.Echo "build " & control.GetXMLValue("Kl_OperatingSystem", "Windows", "OSVersion")
WScript.Echo "memory " & control.GetXMLValue("Kl_Memory", "Memory", "TotalPhysicalMemory")
WScript.Echo "title " & control.GetXMLValue("Kl_Issue", "Issue", "Description")
control.EndXMLIO
If Err.Number <> 0 Then
  WScript.Echo "failed: " & Hex(Err.Number) & " " & Err.Description
  WScript.Quit 1
End If
WScript.Echo "ok"
