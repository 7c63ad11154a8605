// QXUI's browser collections: typed wrappers over the engine library's collection functions,
// and the floating window that shows one collection in a browser control.
#include "main/objectmodel/QXUI.h"

#include "main/commandbars/QXDockSystem.h"
#include "main/infrastructure/MainWindowCalls.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/PaneInterfaces.h"
#include "main/infrastructure/QxdesignCalls.h"
#include "main/objectmodel/QXUIServiceCalls.h"

#include "platform/com/ComError.h"
#include "platform/gfx/ShownText.h"
#include "platform/ui/Twips.h"
#include "platform/ui/UserControls.h"

#include <QPointer>
#include <QWidget>

#include <exception>

namespace qx::main {
namespace {

constexpr qint32 kStringCollectionWindowFailed = 389;
// The floor for both requested sizes, applied before they become pixels.
constexpr qint32 kMinimumWindowSize = 1000;  // twips
constexpr const char* kBrowserProgId = "QXModeler.qxbrowser";

// The library's Booleans.
qint16 flag(bool value) { return value ? -1 : 0; }

}  // namespace

// Both names travel in and out: the caller's strings are overwritten from the UTF-8 buffers after
// the call, even when the result is false.
bool QXUI::BrowserAdditionalCollectionStart(QString& strName, QString& strSmallName, bool bModelBased,
                                            bool bPackageBased, qint32 lngCollectionID) {
  QByteArray name = strName.toUtf8();
  QByteArray smallName = strSmallName.toUtf8();
  const qint32 result =
      qxdesign().AdditionalCollectionStart(name, smallName, flag(bModelBased), flag(bPackageBased), lngCollectionID);
  // Reading through constData() stops at the first NUL, so bytes left behind a shorter name don't
  // reach the string.
  strName = QString::fromUtf8(name.constData());
  strSmallName = QString::fromUtf8(smallName.constData());
  return result != 0;
}

// The key flag goes out as -1 or 0, and a non-zero answer of either sign comes back as true.
bool QXUI::BrowserAdditionalCollectionDiagram(qint32 lngType, bool bKey) {
  return qxdesign().AdditionalCollectionDiagram(lngType, flag(bKey)) != 0;
}

bool QXUI::BrowserAdditionalCollectionDefinition(qint32 lngType, bool bKey) {
  return qxdesign().AdditionalCollectionDefinition(lngType, flag(bKey)) != 0;
}

bool QXUI::BrowserAdditionalCollectionEnd(qint32 lngCollectionID) {
  return qxdesign().AdditionalCollectionEnd(lngCollectionID) != 0;
}

bool QXUI::BrowserAdditionalCollectionDestroy(qint32 lngCollectionID) {
  return qxdesign().AdditionalCollectionDestroy(lngCollectionID) != 0;
}

// The library's number is passed on unchanged, not reduced to a bool as in the neighbouring
// wrappers.
qint32 QXUI::BrowserAdditionalCollectionFreeIndex(qint32 lngCollectionID) {
  return qxdesign().AdditionalCollectionFreeIndex(lngCollectionID);
}

// Probes upwards from 0 and returns the first index without data: if 0, 1 and 2 answer, the result
// is 3. The two names are fetched only because the call takes them.
qint32 QXUI::BrowserGetNextMainCollectionId() {
  qint32 index = 0;
  const char* longName = nullptr;
  const char* shortName = nullptr;
  while (qxdesign().Slct5GetCollectionData(index, &longName, &shortName) != 0) ++index;
  return index;
}

void QXUI::BrowserShowCollection(qint32 lngCollectionID, QString& strFormTitle, qint32, qint32, qint32 lngWidth,
                                 qint32 lngHeight) {
  QXUIServiceCalls& calls = qxuiServiceCalls();
  // Reuse goes by title alone; the collection id plays no part in it.
  if (calls.FindAndShowGenericWindow(strFormTitle)) return;
  // A zero here ends the request quietly, with neither a window nor an error.
  if (qxdesign().StartVBSLCT4FCollection(0, -99, QByteArray(), 0, 0, 0, 0, 0) == 0) return;
  QPointer<QWidget> form = calls.NewForm(QStringLiteral("FGeneric"));
  if (!form) qx::com::raiseError(qx::com::CantCreateObject);
  // Stays 0 until docking succeeds, which tells the error path whether there is a pane to destroy.
  qint32 paneId = 0;
  try {
    form->setWindowTitle(qx::gfx::shownText(strFormTitle));
    form->setProperty("Title", strFormTitle);
    // A width of 0 becomes 1000 twips, while 6000 stays as it is.
    const qint32 width = qMax(lngWidth, kMinimumWindowSize);
    const qint32 height = qMax(lngHeight, kMinimumWindowSize);
    form->resize(qx::ui::pixelsX(width), qx::ui::pixelsY(height));
    QXDockSystem* dock = mainWindowCalls().MainDock();
    if (!dock) qx::com::raiseError(qx::com::ObjectVariableNotSet);
    paneId = dock->Dock(form, QXDOCKState_Float, PaneTypeBrowserCollection, QString(), nullptr, true, true, 0);
    QWidget* control = qx::ui::addUserControl(form, QLatin1String(kBrowserProgId), QStringLiteral("QXAddinControl"));
    control->setGeometry(form->rect());
    control->show();
    paneOf<FrameworkBrowserControl>(qx::ui::userControlObject(control)).Init(lngCollectionID);
    // Set last, so a form whose Init throws never carries this property.
    form->setProperty("ctlUser", QVariant::fromValue<QObject*>(control));
  } catch (const std::exception& e) {
    const auto* com = dynamic_cast<const qx::com::ComError*>(&e);
    // A ComError keeps its number; other exceptions are reported as InvalidProcedureCall.
    const int number = com ? com->number() : qx::com::InvalidProcedureCall;
    // A failure while removing the pane is swallowed, so the caller still gets the error raised
    // below.
    try {
      if (QXDockSystem* dock = mainWindowCalls().MainDock(); dock && paneId != 0) dock->DestroyPaneByID(paneId);
    } catch (const std::exception&) {
    }
    // The QPointer is null if the form has already gone with its pane, and deleting null does
    // nothing.
    delete form.data();
    qx::com::raiseError(number,
                        FormatLocalString(LocalString(kStringCollectionWindowFailed), {lngCollectionID}),
                        QStringLiteral("QXUI.BrowseShowCollection"));
  }
}

}  // namespace qx::main
