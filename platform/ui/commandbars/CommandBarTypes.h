#pragma once
// Numbers shared by the command-bar objects: control and bar types, bar positions, key
// binding flags and the command ids the command bars handle themselves.
namespace qx::ui {

// Control types. Find with ControlAny matches every type.
enum ControlType : int {
  ControlAny = 0,
  ControlButton = 1,
  ControlPopup = 2,             // a sub-menu
  ControlButtonPopup = 3,       // a button that opens its pop-up bar
  ControlSplitButtonPopup = 4,  // a button with a drop-down part that opens the pop-up bar
  ControlComboBox = 5,
  ControlEdit = 6,
  ControlCustom = 8,            // shows its caption as a label, or the widget it hosts
};

inline constexpr bool isPopupType(int type) {
  return type == ControlPopup || type == ControlButtonPopup || type == ControlSplitButtonPopup;
}
inline constexpr bool isKnownControlType(int type) {
  return (type >= ControlButton && type <= ControlEdit) || type == ControlCustom;
}

enum BarType : int { BarMenuBar = 0, BarNormal = 1, BarPopup = 2 };

enum BarPosition : int {
  PositionTop = 0,
  PositionBottom = 1,
  PositionLeft = 2,
  PositionRight = 3,
  PositionFloating = 4,
  PositionPopup = 5,
};

// Modifier flags of a key binding; the key is a virtual-key code (see KeyBindings.h).
enum KeyFlags : int { KeyVirtual = 1, KeyShift = 4, KeyControl = 8, KeyAlt = 16 };

// Commands of the command bars themselves: executing a control with one of these ids runs it
// here instead of raising Execute.
inline constexpr int CustomizeCommandId = 35001;       // opens the Customize dialog
inline constexpr int CloseWorkspaceWindowId = 35002;  // closes the window of the selected tab

// Status-bar pane styles.
inline constexpr int PaneStretch = 0x08000000;
inline constexpr int PaneNoBorders = 0x00000100;

}  // namespace qx::ui
