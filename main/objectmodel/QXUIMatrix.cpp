// QXUI's matrix windows: the matrix grid hosted in a generic MDI child, one window per matrix,
// found again by its tag.
#include "main/objectmodel/QXUI.h"

#include "main/commands/CommandsState.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/objectmodel/Application.h"
#include "main/objectmodel/Encyclopedia.h"
#include "main/objectmodel/NotificationShell.h"
#include "main/objectmodel/ObjectModelState.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Variant.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/StandInControls.h"
#include "platform/ui/UserControls.h"
#include "platform/win/MessageBox.h"
#include "platform/xml/Document.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

// Shows a matrix in an MDI child that hosts the grid control, and recognises the window later by
// the matrix id in its Tag property. ShowMatrix has MatrixFormAlreadyDisplayed read the id from
// the load XML and bring an existing window forward; if there is none, it builds the window, loads
// the grid and returns the grid's object. Errors from building and loading are not passed to the
// caller: they are kept until pointer, status text and busy mark are restored, then shown in a
// message box, and the caller gets Nothing.
constexpr qint32 kStringOpeningMatrix = 383;
constexpr qint32 kStringMatrixCaption = 384;
constexpr qint32 kStringMatrixTitle = 385;
constexpr qint32 kStringMatrixFailed = 386;
constexpr qint32 kStringMatrixTag = 55908;
constexpr qint32 kMatrixLoadFailed = 8210;
// A load that returns this code ends without a message, but its window is still removed.
constexpr qint32 kMatrixLoadEnded = 12;

// Both the tagging and the search build the tag here; they must keep the same form or open windows
// are no longer found.
QString matrixTag(const QString& id) { return LocalString(kStringMatrixTag) + id; }

void setTitle(QWidget* window, const QString& title) {
  window->setWindowTitle(qx::gfx::shownText(title));  // a caption as long as can be seen
  window->setProperty("Title", title);
}

void activate(QWidget* window) {
  // A form inside an MDI subwindow is activated through its area; any other form only gets the
  // focus and a repaint.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()); sub && sub->mdiArea())
    sub->mdiArea()->setActiveSubWindow(sub);
  window->setFocus(Qt::OtherFocusReason);
  window->update();
}

// The read-only flag handed to the grid: a read-only workspace or the browsers' read-only open.
bool openReadOnly(const qx::com::ObjectRef& ency) {
  bool workspace = false;
  try {
    Encyclopedia* open = ency.as<Encyclopedia>();
    if (!open) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    workspace = open->IsWorkspaceReadOnly();
  } catch (const std::exception&) {
    // No workspaces (or no encyclopedia): the workspace is not read-only.
  }
  return workspace || commandsState().gOpenReadOnly;
}

}  // namespace

// Besides the answer, this hands back the id it read, also when the answer is false: ShowMatrix
// tags the new window with it. XML that does not load leaves the id as it was passed in, and the
// search still runs.
bool QXUI::MatrixFormAlreadyDisplayed(const QString& v_strMatrixLoadXML, QString& r_strMatrixID) {
  try {
    qx::xml::Document doc = qx::xml::Document::create();
    if (doc.loadXML(v_strMatrixLoadXML)) {
      const qx::xml::Node root = doc.documentElement();
      const QString name = root.nodeName();
      if (name == u"QXFile") {
        const QString ddId = root.getAttribute(QStringLiteral("QXMatrixDDID"));
        // A missing attribute reads as null and leaves the id alone. The file id is used only when
        // the id is still empty: with no QXMatrixDDID and a QXFileID of 7, an empty id becomes 7.
        if (!ddId.isNull()) r_strMatrixID = ddId;
        if (r_strMatrixID.isEmpty()) {
          const QString fileId = root.getAttribute(QStringLiteral("QXFileID"));
          if (!fileId.isNull()) r_strMatrixID = fileId;
        }
      } else if (name == u"QXMatrix") {
        const QString id = root.getAttribute(QStringLiteral("QXMatrixID"));
        if (id.isNull()) return false;
        r_strMatrixID = id;
      } else {
        return false;
      }
    }
    const QString tag = matrixTag(r_strMatrixID);
    for (QWidget* form : notificationShell().LoadedForms()) {
      if (form->property("Tag").toString() != tag) continue;
      try {
        activate(form);
      } catch (const std::exception&) {
      }
      // A window that could not be activated still counts as displayed, and no second one is
      // opened for the matrix.
      return true;
    }
    return false;
  } catch (const std::exception&) {
    return false;
  }
}

qint32 QXUI::ExecuteMatrix(const QVariant&, const QVariant&) { return -1; }

qx::com::ObjectRef QXUI::ShowMatrix(const QString& v_strMatrixLoadXML) {
  const qx::com::Ptr<Application> app = qx::com::makePtr<Application>();
  const qx::com::ObjectRef ency = app->encyclopedia();
  ObjectModelState& s = objectModelState();
  // The flag's earlier value is put back at the end instead of false, in case it was already set
  // when this call began.
  const bool timerHold = s.gCreatingHostedWindow;
  const qint16 pointer = qx::ui::screenMousePointer();
  QXUIServiceCalls& calls = qxuiServiceCalls();

  QString matrixId;
  // Nothing has been changed up to here, which is why this return needs no clean-up.
  if (MatrixFormAlreadyDisplayed(v_strMatrixLoadXML, matrixId)) return {};

  QXIsBusy(QXISBUSY_PROCESSINGGENERICOPEN);
  qx::com::ObjectRef result;
  QPointer<QWidget> window;
  int errorNumber = 0;
  QString errorText;
  try {
    window = calls.NewForm(QStringLiteral("FGenericMDI"));
    if (!window) qx::com::raiseError(qx::com::CantCreateObject);
    s.gCreatingHostedWindow = true;
    SetStatusText(1, LocalString(kStringOpeningMatrix));
    setTitle(window, LocalString(kStringMatrixCaption));
    // With no id in the XML this tag is provisional and is replaced after the load by the id the
    // grid reports.
    window->setProperty("Tag", matrixTag(matrixId));
    calls.ShowMDIChild(window);
    qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
    QWidget* control =
        qx::ui::addUserControl(window, QLatin1String(qx::ui::kMatrixGridProgId), QStringLiteral("QXAddinControl"));
    window->setProperty("ctlUserWithEvents", QVariant::fromValue<QWidget*>(control));
    control->setGeometry(window->rect());
    control->show();
    QCoreApplication::processEvents();
    QObject* grid = qx::ui::userControlObject(control);

    // The load: a grid that raises here has loaded nothing to report (code 0).
    qint32 code = 0;
    // Passed by reference below for the grid to write its matrix id into; it starts as an empty
    // string.
    QVariant loadedId = QString();
    try {
      QVariant document = v_strMatrixLoadXML;
      QVariant readOnly = openReadOnly(ency);
      code = qx::com::call(grid, "LoadMatrix2",
                           {qx::com::byRef(document), qx::com::missing(), qx::com::missing(), qx::com::missing(),
                            qx::com::byRef(loadedId), qx::com::byRef(readOnly)})
                 .toInt();
    } catch (const std::exception&) {
    }
    try {
      if (matrixId.isEmpty()) window->setProperty("Tag", matrixTag(loadedId.toString()));
    } catch (const std::exception&) {
    }

    // Code 0 with a readable title keeps the window. Code 12 leaves the result as Nothing and
    // raises no error. Any other code, say 5, is turned into error 8210 with the grid's own text
    // for that code.
    if (code == 0) {
      result = qx::com::ObjectRef(grid);
      setTitle(window, FormatLocalString(LocalString(kStringMatrixTitle), {qx::com::get(grid, "MatrixTitle")}));
    } else if (code != kMatrixLoadEnded) {
      qx::com::raiseError(kMatrixLoadFailed, qx::com::call(grid, "getErrorMessage", {code}).toString(),
                          QStringLiteral("QXUI.ShowMatrix"));
    }
  } catch (const qx::com::ComError& e) {
    errorNumber = e.number();
    errorText = e.description();
    // The result may already be set when reading MatrixTitle fails, and clearing it makes the
    // window go below.
    result = {};
  } catch (const std::exception& e) {
    errorNumber = qx::com::InvalidProcedureCall;
    errorText = QString::fromLocal8Bit(e.what());
    result = {};
  }

  // Both catches fall through to here, so success and failure restore the same state, and do it
  // before any message box opens.
  qx::ui::setScreenMousePointer(pointer);
  SetStatusText(1, QString());
  QXIsBusy(QXISBUSY_DONEPROCESSINGGENERICOPEN);
  s.gCreatingHostedWindow = timerHold;
  if (result.isNothing() && window) {
    // Not shown yet or shown: the window goes either way, so no window tagged for the matrix
    // stays behind to be "found" by the next open.
    try {
      calls.CloseMDIChild(window);
    } catch (const std::exception&) {
    }
    // Closing may already have deleted the window; the QPointer is null in that case.
    delete window.data();
    QCoreApplication::processEvents();
  }
  if (errorNumber != 0) {
    const QString text = LocalString(kStringMatrixFailed) + QStringLiteral("\r\n") + errorText;
    // A load failure carries the grid's own explanation and passes no procedure name; other errors
    // name QXUI.ShowMatrix.
    ShowMessage(text, qx::win::vbCritical, errorNumber == kMatrixLoadFailed ? QString() : QStringLiteral("QXUI.ShowMatrix"));
  }
  return result;
}

}  // namespace qx::main
