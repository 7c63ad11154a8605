Attribute VB_Name = "Module1"
Option Explicit
Public Const Limit As Long = 10
Enum Kind
  First = 1
  Second
End Enum
Function Total(ParamArray items()) As Double
  Dim v, s As Double
  For Each v In items
    s = s + v
  Next v
  Total = s
End Function
Sub Main(Optional ByVal n As Long = 3, Optional label)
  Dim i As Long, a() As String, c As New Collection
  On Error GoTo Failed
  ReDim a(1 To n)
  For i = 1 To n Step 1
    a(i) = "x" & i: c.Add a(i), CStr(i)
  Next
  Select Case n
    Case 1, 2: Debug.Print "few";
    Case 3 To 5: Debug.Print "some"
    Case Is > 5: Debug.Print "many"
    Case Else
  End Select
  With c
    If .Count > 0 And Not IsMissing(label) Then MsgBox .Item(1) & " " & label Else Beep
  End With
  Do While i > 0: i = i - 1: Loop
  Exit Sub
Failed:
  Resume Next
End Sub
