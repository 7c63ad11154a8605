/*
 * Serves tips one after another from a localised XML file: a fetch loads the file, takes the tip
 * at the stored number and moves the number on. The number thus names the tip to show next, not
 * the one on view, which is why going back means two steps. ShowTipsAtStartup sets the count that
 * the wrapping and the navigation buttons rely on, so it runs before the other display calls. A
 * single dialog, made on demand, serves both the tips and the wizard offer.
 */
#include "main/dialogs/QTips.h"

#include "main/dialogs/DialogsState.h"
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/StartupSettingsState.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/dialogs/FQuickTip.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/StartupSettings.h"

#include "contracts/SpecialFolders.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/xml/Document.h"

#include <QPointer>

#include <memory>

namespace qx::main {
namespace {


// Not owned by a static: a window must never outlive the application object, and the
// program's last clean-up deletes every top-level window that is left (the pointer then clears).
QPointer<FQuickTip>& quickTip() {
  static QPointer<FQuickTip> form;
  return form;
}

// The tips of the file, or an empty list with false when it does not load.
bool loadTips(qx::xml::NodeList* tips) {
  qx::xml::Document doc = qx::xml::Document::create();
  doc.setProperty(QStringLiteral("SelectionLanguage"), QStringLiteral("XPath"));
  if (!doc.load(GetTipsFileName())) return false;
  *tips = doc.selectNodes(QStringLiteral("Tips/Tip"));
  return true;
}

}  // namespace

QString GetTipsFileName() {
  QVariant locale = QString();
  qx::com::call(ResourceObject(), "GetLocale", {qx::com::byRef(locale)});
  QString folder =
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_QXModelerInstallPath, false}).toString();
  if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder + FormatLocalString(LocalString(55915), {locale.toString()});
}

qint32 GetTipCount() {
  qx::xml::NodeList tips;
  return loadTips(&tips) ? tips.length() : 0;
}

QString GetNextTipText() {
  qx::xml::NodeList tips;
  if (!loadTips(&tips)) return LocalString(36);
  // The stored number counts from 1 and the node list from 0: number 3 reads item 2.
  const qx::xml::Node tip = tips.item(startupSettings().gQTNextLine - 1);
  if (tip.isNull()) {
    startupSettings().gQTNextLine = 1;
    return LocalString(36);
  }
  const QString text = tip.text();
  // The wrap compares with the count held from start-up, not with the list just loaded: with three
  // tips, showing tip 3 makes the number 4, which goes back to 1.
  if (++startupSettings().gQTNextLine > dialogsState().gTipCount) startupSettings().gQTNextLine = 1;
  return text;
}

void DisplayNextTip() {
  FQuickTip* form = QuickTipForm();
  form->setTipText(GetNextTipText());
  form->setNavigationEnabled(dialogsState().gTipCount >= 2);
}

void ShowTipsAtStartup() {
  toolCalls().EnableTool(QStringLiteral("QXIDM_9100"), true);
  dialogsState().gTipCount = GetTipCount();
  if (startupSettings().gQTEnabled) {
    DisplayNextTip();
    qx::ui::showModal(QuickTipForm());
  }
}

void ShowNextTip() {
  DisplayNextTip();
  FQuickTip* form = QuickTipForm();
  if (!form->isVisible()) qx::ui::showModal(form);
}

void ShowPreviousTip() {
  // With three tips, number 1 means tip 3 is on view, so the target is 2; number 2 means tip 1 is
  // on view, so the target is 3; number 3 becomes 1.
  if (startupSettings().gQTNextLine == 1)
    startupSettings().gQTNextLine = dialogsState().gTipCount - 1;
  else if (startupSettings().gQTNextLine == 2)
    startupSettings().gQTNextLine = dialogsState().gTipCount;
  else
    startupSettings().gQTNextLine -= 2;
  ShowNextTip();
}

bool OfferWizard() {
  FQuickTip* form = QuickTipForm();
  form->setDisplayTipAboutQXWizard(true);
  qx::ui::showModal(form);
  // The dialog is shared, so the wizard mode is taken off before tips are shown in it again.
  form->setDisplayTipAboutQXWizard(false);
  return form->UserWantsToInvokeQXWizard();
}

FQuickTip* QuickTipForm() {
  if (!quickTip()) quickTip() = new FQuickTip();
  return quickTip().data();
}

// Deleting the dialog clears the QPointer, so the next QuickTipForm call makes a new one; when
// none exists, deleting null does nothing.
void UnloadQuickTip() { delete quickTip().data(); }

void InstallTipsCheckBoxSetter() {
  // A dialog not made yet takes the setting when it is made.
  setTipCheckBoxSetter([](qint32 value) {
    if (quickTip()) quickTip()->setLoadTipsAtStartup(value == 1);
  });
}

}  // namespace qx::main
