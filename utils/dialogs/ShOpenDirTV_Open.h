#pragma once
// The callbacks of the folder picker's dialog and the picker state they use, one set per thread:
// the picker whose dialog is open, and the dialog's message and status labels, found by the
// placeholder texts they hold when the dialog starts.
#include "platform/ui/WindowHandles.h"

#include <QString>

namespace qx::utils {

class ShOpenDirTV;

namespace ShOpenDirTV_Open {

// The placeholders: exactly ten spaces (the message) and eleven (the status).
inline const QString kMessagePlaceholder = QString(10, QLatin1Char(' '));
inline const QString kStatusPlaceholder = QString(11, QLatin1Char(' '));

struct State {
  ShOpenDirTV* currentPicker = nullptr;  // set only while its dialog is open
  qx::ui::HWND messageWindow = 0;
  qx::ui::HWND statusWindow = 0;
};
State& state();

// The dialog's callback: the current picker's MyCallBackTV for the same values; 0 without one.
qint32 BrowseCallbackProc(qx::ui::HWND dialog, qint32 message, qint32 lParam, qint32 data);
// Looks at one child window: a "Static" window showing a placeholder becomes the message or
// status window. Always true (go on).
bool EnumChildProc(qx::ui::HWND window, qint32 parameter);
// Calls EnumChildProc for every window inside the dialog, depth first.
void EnumChildWindows(qx::ui::HWND parent, qint32 parameter);

}  // namespace ShOpenDirTV_Open
}  // namespace qx::utils
