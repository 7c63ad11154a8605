// QXUI's members for the active diagram window and for finding and closing the external
// diagram windows (the Vox editors' FGenericMDI children, tagged "VOX" followed by the id).
#include "main/objectmodel/QXUI.h"
#include "main/objectmodel/ObjectModelState.h"

#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"
#include "platform/ui/WindowHandles.h"
#include "platform/win/MessageBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kStringReadOnlyMark = 43674;
constexpr qint32 kStringOpeningEditor = 444;
constexpr qint32 kStringEditorLoading = 445;
constexpr qint32 kStringEditorFailed = 446;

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

QString voxTag(qint32 ddId) { return QStringLiteral("VOX") + QString::number(ddId); }

void setTitle(QWidget* window, const QString& title) {
  window->setWindowTitle(qx::gfx::shownText(title));  // a caption as long as can be seen
  window->setProperty("Title", title);
}

// Opens the external window of the id hosting a new control of the ProgID: 0 made, 1 already
// open (brought forward), 2 no control object came back (the window is removed, unless
// -novox keeps it without one). The window handle goes to hWnd as soon as the window exists.
// The busy mark, the timer hold, the pointer and status panel 1 are restored on every way out.
qint32 openExternalDiagramInner(QXUI& ui, const QString& title, qint32 ddId, const QString& progId, qint32& hWnd,
                                QPointer<QObject>& editor) {
  ObjectModelState& s = objectModelState();
  const bool timerHold = s.gCreatingHostedWindow;
  const qint16 pointer = qx::ui::screenMousePointer();
  QXUIServiceCalls& calls = qxuiServiceCalls();
  if (calls.FocusExternalDiagramWindow(ddId)) return 1;

  const bool noVox = HasOption(QStringLiteral("-novox"));
  QPointer<QWidget> window;
  QString failure;
  bool failed = false;
  ui.QXIsBusy(QXISBUSY_PROCESSINGGENERICOPEN);
  try {
    window = calls.NewForm(QStringLiteral("FGenericMDI"));
    if (!window) qx::com::raiseError(qx::com::CantCreateObject);
    hWnd = qint32(qx::ui::handleOf(window));
    s.gCreatingHostedWindow = true;
    ui.SetStatusText(1, LocalString(kStringOpeningEditor));
    setTitle(window, LocalString(kStringEditorLoading));
    window->setProperty("Tag", voxTag(ddId));
    calls.ShowMDIChild(window);
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    if (!noVox) {
      QWidget* control = qx::ui::addUserControl(window, progId, QStringLiteral("QXAddinControl"));
      window->setProperty("ctlUserWithEvents", QVariant::fromValue<QWidget*>(control));
      control->setGeometry(window->rect());
      control->show();
      QCoreApplication::processEvents();
      editor = qx::ui::userControlObject(control);
    }
    setTitle(window, title);
  } catch (const qx::com::ComError& e) {
    failed = true;
    failure = e.description();
  } catch (const std::exception& e) {
    failed = true;
    failure = QString::fromLocal8Bit(e.what());
  }
  ui.QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
  s.gCreatingHostedWindow = timerHold;
  qx::ui::setScreenMousePointer(pointer);
  ui.SetStatusText(1, QString());
  if (editor || noVox) return 0;
  // A window that is not shown is removed as well: no hidden window tagged for the id may stay
  // behind, or the next open would focus it instead of opening the diagram.
  if (window) {
    try {
      calls.CloseMDIChild(window);
    } catch (const std::exception&) {
    }
    delete window.data();
    QCoreApplication::processEvents();
  }
  if (failed)
    ShowMessage(failure + QStringLiteral("\r\n") + LocalString(kStringEditorFailed), qx::win::vbCritical,
                QStringLiteral("QXUI.OpenExternalDiagramInner"));
  return 2;
}

}  // namespace

QString QXUI::ExternalDiagramTitle(const QString& typeName, const QString& name, bool readOnly) {
  QString title = name;
  if (!typeName.isEmpty()) title += QStringLiteral(" (") + typeName + QLatin1Char(')');
  if (readOnly) title += LocalString(kStringReadOnlyMark);
  return title;
}

qint32 QXUI::OpenExternalDiagram(const QString& TypeName, const QString& Name, qint32 ddId, bool ReadOnly,
                                 qint32& hWnd) {
  if (!objectModelState().gApplication) return 1;
  qint32 status = 2;
  try {
    const QString title = ExternalDiagramTitle(TypeName, Name, ReadOnly);
    if (objectModelState().gProcessingObjModelDgmOpen) return 0;
    status = 3;
    QPointer<QObject> editor;
    if (openExternalDiagramInner(*this, title, ddId, QLatin1String(qx::ui::kVoxEditorsProgId), hWnd, editor) == 1)
      return 0;
    status = 4;
    if (!editor) return 4;
    try {
      QVariant id = ddId;
      QVariant readOnly = ReadOnly;
      const qx::com::ObjectRef ency = requireMainApplication().encyclopedia();
      // The editors' control is a component of another library, made by its ProgID.
      qx::com::call(editor.data(), "OpenQXDiagramEx", {ency, qx::com::byRef(id), qx::com::byRef(readOnly)});
      // A drawing another session edits comes back read-only: the caption says so.
      if (!ReadOnly && readOnly.toBool())
        if (QWidget* window = qx::ui::windowFromHandle(qx::ui::HWND(hWnd)))
          setTitle(window, ExternalDiagramTitle(TypeName, Name, true));
    } catch (const std::exception&) {
      // The editor reports its own trouble; the window stays open.
    }
    return 0;
  } catch (const std::exception&) {
    return status;
  }
}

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
