/*
 * Makes the handle-based keys under which forms are filed, asks a form through its late-bound
 * QueryUnload whether it may close, and closes it.
 */
#include "main/commandbars/PaneForm.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/WindowHandles.h"

#include <QWidget>

namespace qx::main {

QString WindowKey(qint32 hWnd) { return QString::number(hWnd) + QStringLiteral("hWnd"); }

QString WindowKey(QWidget* form) { return WindowKey(qint32(form ? qx::ui::handleOf(form) : 0)); }

bool FormRefusesUnload(QWidget* form, qint32 unloadMode) {
  if (!form) return false;
  QVariant cancel = 0;
  QVariant mode = unloadMode;
  try {
    qx::com::call(form, "QueryUnload", {qx::com::byRef(cancel), qx::com::byRef(mode)});
  } catch (const qx::com::ComError&) {
    // A form without the member (or one that fails in it) does not refuse.
    return false;
  }
  try {
    return qx::vb::CLng(cancel) != 0;
  } catch (const qx::com::ComError&) {
    // When CLng raises on what the form left in Cancel, QVariant's own conversion to bool decides.
    return cancel.toBool();
  }
}

void UnloadForm(QWidget* form) {
  if (form) form->close();
}

}  // namespace qx::main
