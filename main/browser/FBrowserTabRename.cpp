/*
 * A fixed-size modal dialog edits two strings that travel through static members instead of a
 * dialog result. ShowModal copies the statics into the edit boxes and then blocks. OK writes the
 * boxes back, while Cancel only sets the flag and leaves both strings alone. Both buttons and
 * reject() end in unload(), and all instances share the one set of statics.
 */
#include "main/browser/FBrowserTabRename.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qx::main {

QString FBrowserTabRename::TabLongName;
QString FBrowserTabRename::TabShortName;
bool FBrowserTabRename::CancelPressed = false;

FBrowserTabRename::FBrowserTabRename(QWidget* parent)
    : QDialog(parent),
      fraRename(new QGroupBox(this)),
      lblTabLongName(new QLabel(fraRename)),
      txtTabLongName(new QLineEdit(fraRename)),
      lblTabShortName(new QLabel(fraRename)),
      txtTabShortName(new QLineEdit(fraRename)),
      cmdOK(new QPushButton(this)),
      cmdCancel(new QPushButton(this)) {
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FBrowserTabRename"));
  setObjectName(QStringLiteral("FBrowserTabRename"));
  fraRename->setObjectName(QStringLiteral("fraRename"));
  lblTabLongName->setObjectName(QStringLiteral("lblTabLongName"));
  txtTabLongName->setObjectName(QStringLiteral("txtTabLongName"));
  lblTabShortName->setObjectName(QStringLiteral("lblTabShortName"));
  txtTabShortName->setObjectName(QStringLiteral("txtTabShortName"));
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // Enter presses OK even while Cancel has the focus, since a button without auto-default does not
  // take over the default role.
  cmdOK->setDefault(true);
  cmdCancel->setAutoDefault(false);
  // Positions are twips within the parent, so the labels and boxes count from the frame's corner.
  // The frame ends at 60 + 1500 = 1560, which leaves 120 above the buttons at 1680.
  qx::ui::setTwipsGeometry(fraRename, 120, 60, 5400, 1500);
  qx::ui::setTwipsGeometry(lblTabLongName, 120, 330, 1500, 285);
  qx::ui::setTwipsGeometry(txtTabLongName, 1680, 300, 3600, 330);
  qx::ui::setTwipsGeometry(lblTabShortName, 120, 870, 1500, 285);
  qx::ui::setTwipsGeometry(txtTabShortName, 1680, 840, 3600, 330);
  qx::ui::setTwipsGeometry(cmdOK, 2520, 1680, 1380, 375);
  qx::ui::setTwipsGeometry(cmdCancel, 4080, 1680, 1380, 375);
  setFixedSize(qx::ui::pixelsX(5640), qx::ui::pixelsY(2220));
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void FBrowserTabRename::ShowModal(QWidget* owner) {
  // Loading before each showing replaces whatever was typed in a showing that ended with Cancel.
  Form_Load();
  qx::ui::showModal(this, owner);
}

void FBrowserTabRename::Form_Load() {
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The dialog keeps the font it has.
  }
  FBrowserTabRename_ConfigureForLocalisation();
  txtTabLongName->setText(TabLongName);
  txtTabShortName->setText(TabShortName);
}

void FBrowserTabRename::FBrowserTabRename_ConfigureForLocalisation() {
  setWindowTitle(LocalString(253));
  fraRename->setTitle(LocalString(254));
  lblTabLongName->setText(LocalString(255));
  lblTabShortName->setText(LocalString(256));
  cmdCancel->setText(LocalString(45614));
  cmdOK->setText(LocalString(45613));
}

void FBrowserTabRename::cmdOK_Click() {
  TabLongName = txtTabLongName->text();
  TabShortName = txtTabShortName->text();
  CancelPressed = false;
  unload();
}

void FBrowserTabRename::cmdCancel_Click() {
  CancelPressed = true;
  unload();
}

// The window frame's close (and Esc) is Cancel.
void FBrowserTabRename::reject() { cmdCancel_Click(); }

void FBrowserTabRename::unload() {
  // The result code is Rejected after OK as well, so only CancelPressed tells the two apart. A
  // call while the dialog is hidden does nothing.
  if (isVisible()) done(QDialog::Rejected);
}

}  // namespace qx::main
