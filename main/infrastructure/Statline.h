#pragma once
// The status line: the one road by which the engine, the automation interface and the main
// program write to the main window's status bar. Text and colour operations take panels 1 to
// 4, the visibility operation panels 1 to 6; any other panel changes nothing. The services
// engine gets two callbacks through which it writes text and shows or hides panels.
//
// The status bar is the main window's; the window installs it with setStatusBar when it has
// made it and removes it (null) when it unloads. Without one every operation that reaches it
// raises 91, as a missing main window would. Nothing is caught here.
#include <QString>
#include <QtGlobal>

namespace qx::main {

// What the status line needs of the main window's status bar (panels by id).
class StatusBarTarget {
 public:
  virtual ~StatusBarTarget() = default;
  virtual void SetText(qint32 panel, const QString& text) = 0;
  virtual void SetState(qint32 panel, bool visible) = 0;
  virtual void SetTextColor(qint32 panel, qint32 colour) = 0;
  virtual void SetBackgroundColor(qint32 panel, qint32 colour) = 0;
};

// Installs the status bar (null: none); returns the one installed before.
StatusBarTarget* setStatusBar(StatusBarTarget* statusBar);
// Whether a status bar is installed: a caller can skip making a text nobody would see.
bool HasStatusBar();

// System colours restored by ResetStatusPanelColours: button text on button face.
inline constexpr qint32 kStatusTextColour = qint32(0x80000012u);
inline constexpr qint32 kStatusBackColour = qint32(0x8000000Fu);

// Services engine SetStatusTextCallback / SetStatusPanelCallback with the two callbacks below,
// and again with null to remove them.
void RegisterStatusCallback();
void UnregisterStatusCallback();

void SetStatusPanelText(qint32 panel, const QString& text);
// The engine's text callback (also QXUI.SetStatusText): text from a NUL-terminated 8-bit
// string, empty for null.
void StatusTextCallback(qint32 panel, const char* text);
// The engine's panel callback (also QXUI.SetPanelState): shows the panel for a non-zero flag.
void SetStatusPanelState(qint32 panel, qint32 show);
void ResetStatusPanelColours(qint32 panel);
void SetStatusPanelTextEx(qint32 panel, const QString& text, qint32 backColour, qint32 foreColour);
void SetStatusPanelTextExFromPtr(qint32 panel, const char* text, qint32& backColour, qint32& foreColour);

}  // namespace qx::main
