' Uses one report with a new control each round, until a file says to stop, while another process
' edits it: reads it, or with a server root, sends it whole. The arguments are the folder of the
' reports, the issue's id, the file that says to stop and the server root, if any; the last line
' counts the rounds and the calls that failed.
Option Explicit
On Error Resume Next

Dim files, control, id, server, rounds, failed, first, sent
Set files = WScript.CreateObject("Scripting.FileSystemObject")
id = WScript.Arguments(1)
server = ""
If WScript.Arguments.Count > 3 Then server = WScript.Arguments(3)
rounds = 0
failed = 0
first = ""
Do While Not files.FileExists(WScript.Arguments(2))
  Set control = WScript.CreateObject("VNTL.Caseloom")
  If server <> "" Then control.SetCurrentServer server
  control.SetDataDirectory WScript.Arguments(0)
  If server <> "" Then
    sent = False
    sent = control.SubmitIssue(id, "")
    If Not sent And Err.Number = 0 Then Err.Raise 5, , "not sent"
  Else
    control.StartXMLIO control.GetIssueFile(id)
    If Err.Number = 0 Then control.GetXMLValue "Notes", "User", "Round"
  End If
  If Err.Number <> 0 Then
    failed = failed + 1
    If first = "" Then first = " (round " & rounds + 1 & ": " & Err.Description & ")"
    Err.Clear
  End If
  Set control = Nothing
  rounds = rounds + 1
Loop
WScript.Echo "rounds " & rounds & ", failed " & failed & first
