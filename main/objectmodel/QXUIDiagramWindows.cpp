// QXUI's members for the active diagram window and for finding and closing the external
// diagram windows (the Vox editors' FGenericMDI children, tagged "VOX" followed by the id).
#include "main/objectmodel/QXUI.h"

#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/ui/WindowHandles.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

QString formClass(QWidget* form) { return qx::ui::windowClassName(qx::ui::handleOf(form)); }

bool isNativeDiagramWindow(QWidget* form) {
  const QString cls = formClass(form);
  return cls == u"FQXDgmWnd" || cls == u"FQXDgmWnd2";
}

bool isGenericChild(QWidget* form) { return formClass(form) == u"FGenericMDI"; }

QString tagOf(QWidget* form) { return form->property("Tag").toString(); }

bool isExternalDiagramWindow(QWidget* form) { return isGenericChild(form) && tagOf(form).left(3) == u"VOX"; }

qint32 diagramHandleOf(QWidget* form) {
  if (!form) return 0;
  if (isNativeDiagramWindow(form)) return qxuiServiceCalls().DiagramControlHandle(form);
  if (isExternalDiagramWindow(form)) return qint32(qx::ui::handleOf(form));
  return 0;
}

// The active diagram form, else the active MDI child (only when there is no diagram form).
qint32 activeDiagramHandle() {
  QXUIServiceCalls& calls = qxuiServiceCalls();
  QWidget* form = calls.ActiveDiagramForm();
  if (!form) form = calls.ActiveMDIChild();
  return diagramHandleOf(form);
}

// The id in a tag "VOX<digits>...": the leading digits after "VOX" (0 when there are none).
qint32 idFromTag(const QString& tag) {
  qsizetype end = 3;
  while (end < tag.size() && tag[end].isDigit() && tag[end].unicode() < 128) ++end;
  return tag.mid(3, end - 3).toInt();
}

}  // namespace

qint32 QXUI::GetActiveDiagramWindow() {
  try {
    return activeDiagramHandle();
  } catch (const std::exception&) {
    return 0;  // asked for by the engine and the editors in passing: no window is the answer
  }
}

qint32 QXUI::SetActiveDiagramWindow(qint32 lngHWndDgm) {
  try {
    if (lngHWndDgm == 0) return 0;
    QWidget* window = qx::ui::windowFromHandle(qx::ui::HWND(lngHWndDgm));
    QWidget* parent = window ? window->parentWidget() : nullptr;
    if (!parent) return 0;
    const QList<QWidget*> loaded = notificationShell().LoadedForms();
    for (qsizetype i = loaded.size() - 1; i >= 0; --i) {
      QWidget* form = loaded[i];
      const bool matches = (isNativeDiagramWindow(form) && form == parent) || (isGenericChild(form) && form == window);
      if (!matches || !form->isVisible()) continue;
      qxuiServiceCalls().ActivateDiagramForm(form);
      break;
    }
    return activeDiagramHandle();
  } catch (const std::exception&) {
    return 0;
  }
}

qint32 QXUI::FindExternalDiagramByID(qint32 v_lngDDID) {
  QWidget* form = qxuiServiceCalls().FindExternalDiagramWindow(v_lngDDID);
  return form ? qint32(qx::ui::handleOf(form)) : 0;
}

bool QXUI::CloseExternalDiagram(qint32 ddId) {
  QXUIServiceCalls& calls = qxuiServiceCalls();
  QWidget* form = calls.FindExternalDiagramWindow(ddId);
  if (!form) return false;
  calls.CloseMDIChild(form);
  QWidget* still = calls.FindExternalDiagramWindow(ddId);
  if (!still) return true;
  still->setFocus(Qt::OtherFocusReason);
  return false;
}

bool QXUI::CloseAllExternalDiagrams() {
  try {
    const QList<QWidget*> loaded = notificationShell().LoadedForms();
    QList<QPointer<QWidget>> forms(loaded.begin(), loaded.end());
    QXUIServiceCalls& calls = qxuiServiceCalls();
    for (qsizetype i = forms.size() - 1; i >= 0; --i) {
      QWidget* form = forms[i];
      if (!form || tagOf(form).left(3) != u"VOX") continue;
      const qint32 id = idFromTag(tagOf(form));
      calls.CloseMDIChild(form);
      if (QWidget* still = calls.FindExternalDiagramWindow(id)) {
        still->setFocus(Qt::OtherFocusReason);
        return false;
      }
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace qx::main
