/*
 * Links the dialog's plain callback to the picker object and finds the dialog's two labels,
 * sharing one State per thread between both tasks.
 */
#include "utils/dialogs/ShOpenDirTV_Open.h"

#include "utils/dialogs/ShOpenDirTV.h"

#include "platform/com/ComError.h"

#include <QDebug>

namespace qx::utils::ShOpenDirTV_Open {

State& state() {
  thread_local State s;
  return s;
}

qint32 BrowseCallbackProc(qx::ui::HWND dialog, qint32 message, qint32 lParam, qint32 data) {
  ShOpenDirTV* picker = state().currentPicker;
  if (!picker) return 0;
  QVariant callbackData = data;
  // A callback of the dialog has no caller to hand an error to: it is logged and the dialog
  // goes on.
  try {
    return picker->MyCallBackTV(qint32(dialog), message, lParam, callbackData);
  } catch (const qx::com::ComError& e) {
    // Other exception types are not caught here and pass on to the dialog code.
    qWarning() << "folder picker callback:" << e.what();
  }
  return 0;
}

bool EnumChildProc(qx::ui::HWND window, qint32 /*parameter*/) {
  const QString className = qx::ui::windowClassName(window).left(255);
  if (className == QLatin1String("Static")) {
    const QString text = qx::ui::windowText(window).left(255);
    // The whole text must match, so ten spaces are never taken for eleven. If several labels
    // match, the last one visited is kept.
    if (text == kMessagePlaceholder) state().messageWindow = window;
    if (text == kStatusPlaceholder) state().statusWindow = window;
  }
  return true;
}

void EnumChildWindows(qx::ui::HWND parent, qint32 parameter) {
  for (qx::ui::HWND child : qx::ui::childWindows(parent)) {
    EnumChildProc(child, parameter);
    // Labels may be nested in inner panels, so each child is searched as well.
    EnumChildWindows(child, parameter);
  }
}

}  // namespace qx::utils::ShOpenDirTV_Open
