Attribute VB_Name = "Numbered"
Option Explicit
Option Base 1
Public Enum Shade
  Light = 1
  Dark = Light + 1
End Enum
Function Pick(ByVal s As Shade) As Shade
10  On Error GoTo 90
20  Dim parts() As String, v
30  If s = Shade.Dark Then 60
40  v = Choose(s, "a", "b")
50  Select Case v
      Case "a" To "m": Pick = Shade.Light
      Case Else: Pick = Switch(s > 1, Dark, True, Light)
    End Select
60  Pick = s
70  v = UBound(parts)
80  Exit Function
90  Debug.Print Erl, Str(Err.Number), DateValue("3/5/2024"), LenB("ab")
    Resume 80
End Function
