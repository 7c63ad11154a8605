/*
 * A modal dialog turns one of two radio buttons and the g_bResetAll flag into one of four option
 * strings. ShowModal sets the texts and the preselected button afresh, then blocks until unload()
 * ends the showing. OK stores the string in gUserOption and clears gCancelPressed; Cancel sets the
 * flag and leaves gUserOption as it was. Input and output are static, so all instances share them.
 */
#include "main/browser/FBrowserTabReset.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace qx::main {

QString FBrowserTabReset::gCurrentTabLongName;
bool FBrowserTabReset::g_bResetAll = false;
QString FBrowserTabReset::gUserOption;
bool FBrowserTabReset::gCancelPressed = false;

FBrowserTabReset::FBrowserTabReset(QWidget* parent)
    : QDialog(parent),
      frmTabToReset(new QGroupBox(this)),
      optlResetToBeforeThisSession(new QRadioButton(frmTabToReset)),
      optResetToStartUpDefauts(new QRadioButton(frmTabToReset)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)) {
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FBrowserTabReset"));
  setObjectName(QStringLiteral("FBrowserTabReset"));
  frmTabToReset->setObjectName(QStringLiteral("frmTabToReset"));
  optlResetToBeforeThisSession->setObjectName(QStringLiteral("optlResetToBeforeThisSession"));
  optResetToStartUpDefauts->setObjectName(QStringLiteral("optResetToStartUpDefauts"));
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdOK->setDefault(true);
  cmdCancel->setAutoDefault(false);
  // The start-up choice sits at 300 and the prior-session choice at 720, so the order on screen is
  // the reverse of the order of creation.
  qx::ui::setTwipsGeometry(frmTabToReset, 120, 60, 5400, 1200);
  qx::ui::setTwipsGeometry(optResetToStartUpDefauts, 240, 300, 5040, 330);
  qx::ui::setTwipsGeometry(optlResetToBeforeThisSession, 240, 720, 5040, 330);
  qx::ui::setTwipsGeometry(cmdOK, 2520, 1380, 1380, 375);
  qx::ui::setTwipsGeometry(cmdCancel, 4080, 1380, 1380, 375);
  setFixedSize(qx::ui::pixelsX(5640), qx::ui::pixelsY(1920));
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void FBrowserTabReset::ShowModal(QWidget* owner) {
  Form_Load();
  qx::ui::showModal(this, owner);
}

void FBrowserTabReset::Form_Load() {
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The dialog keeps the font it has.
  }
  FBrowserTabReset_ConfigureForLocalisation();
  // This has to follow the localisation call, which sets a general title. The tab's long name is
  // used only when a single tab is to be reset.
  setWindowTitle(g_bResetAll ? LocalString(261) : FormatLocalString(LocalString(262), {gCurrentTabLongName}));
  // The start-up choice is selected again for each showing, so an earlier selection does not carry
  // over.
  optResetToStartUpDefauts->setChecked(true);
}

void FBrowserTabReset::FBrowserTabReset_ConfigureForLocalisation() {
  setWindowTitle(LocalString(258));
  optlResetToBeforeThisSession->setText(LocalString(259));
  optResetToStartUpDefauts->setText(LocalString(260));
  cmdOK->setText(LocalString(45613));
  cmdCancel->setText(LocalString(45614));
}

void FBrowserTabReset::cmdOK_Click() {
  // With the buttons exclusive, an unchecked start-up button means the prior-session one. For
  // example, g_bResetAll true with the prior-session button checked gives "ResetAllToPrior".
  if (optResetToStartUpDefauts->isChecked())
    gUserOption = g_bResetAll ? QStringLiteral("ResetAllToStartUp") : QStringLiteral("ResetOneToStartUp");
  else gUserOption = g_bResetAll ? QStringLiteral("ResetAllToPrior") : QStringLiteral("ResetOneToPrior");
  gCancelPressed = false;
  unload();
}

void FBrowserTabReset::cmdCancel_Click() {
  gCancelPressed = true;
  unload();
}

// The window frame's close (and Esc) is Cancel.
void FBrowserTabReset::reject() { cmdCancel_Click(); }

void FBrowserTabReset::unload() {
  // The dialog closes with Rejected for OK too; gCancelPressed holds the real answer. The
  // visibility test lets the call pass without effect when nothing is shown.
  if (isVisible()) done(QDialog::Rejected);
}

}  // namespace qx::main
