Attribute VB_Name = "Module1"
Option Explicit
Sub Main()
  MsgBox "hi"
End Sub
