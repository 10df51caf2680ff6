' Edits one report round after round while another process uses it. Each round opens the report,
' checks that it holds what the last save that succeeded wrote, and saves the round's number; the
' first also withholds a section. The arguments are the folder of the reports, the issue's id and
' the number of rounds; the last line counts the saved edits that were lost, the withheld sections
' that came back and the calls that failed.
Option Explicit
On Error Resume Next

Dim control, id, rounds, round, seen, sections, saved, lost, back, failed, first
Set control = WScript.CreateObject("VNTL.Caseloom")
control.SetDataDirectory WScript.Arguments(0)
id = WScript.Arguments(1)
rounds = CLng(WScript.Arguments(2))
saved = 0
lost = 0
back = 0
failed = 0
first = ""

Sub NoteFailure(round)
  failed = failed + 1
  If first = "" Then first = " (round " & round & ": " & Err.Description & ")"
  Err.Clear
End Sub

For round = 1 To rounds
  control.StartXMLIO control.GetIssueFile(id)
  seen = control.GetXMLValue("Notes", "User", "Round")
  sections = control.GetXMLSections("")
  If Err.Number <> 0 Then
    NoteFailure round
  Else
    If seen <> CStr(saved) Then lost = lost + 1
    If saved > 0 And InStr(sections, "Secret") > 0 Then back = back + 1
    control.UpdateXMLFile "Notes", "User", "Round", CStr(round), ""
    If saved = 0 Then control.DeleteXMLSection "Secret"
    control.EndXMLIO
    If Err.Number <> 0 Then NoteFailure round Else saved = round
  End If
Next
Set control = Nothing
WScript.Echo "lost " & lost & ", back " & back & ", failed " & failed & first
