/*
 * Runs one reusable dialog in two modes, tips and a one-time wizard offer. Each showing passes
 * through showEvent to Form_Activate, which picks the mode from m_displayWizardOffer and shows or
 * hides the controls to suit. In tips mode the navigation buttons call the tips functions; in the
 * offer, Yes records the answer in m_userWantsWizard. Yes and Close hide the dialog, so its state
 * carries over to the next showing unless Form_Activate resets it.
 */
#include "main/dialogs/FQuickTip.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/dialogs/ProductImages.h"
#include "main/dialogs/QTips.h"
#include "main/infrastructure/StartupSettingsState.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qx::main {
namespace {

QPushButton* button(const char* name, QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setObjectName(QLatin1String(name));
  // Stops a button from becoming the default when it gets the focus, so Enter stays with btnClose,
  // which the constructor makes the default.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

FQuickTip::FQuickTip(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FQuickTip"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  picPicture = new QLabel(this);
  picPicture->setObjectName(QStringLiteral("picPicture"));
  picPicture->setPixmap(ProductPicture(48));
  picPicture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  lblDidyouknow = new QLabel(this);
  lblDidyouknow->setObjectName(QStringLiteral("lblDidyouknow"));
  QFont headingFont = lblDidyouknow->font();
  headingFont.setBold(true);
  headingFont.setPointSize(headingFont.pointSize() + 3);
  lblDidyouknow->setFont(headingFont);
  lblTipText = new QLabel(this);
  lblTipText->setObjectName(QStringLiteral("lblTipText"));
  lblTipText->setWordWrap(true);
  lblTipText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblTipText->setMinimumHeight(110);

  btnYes = button("btnYes", this);
  btnPrevTip = button("btnPrevTip", this);
  btnNextTip = button("btnNextTip", this);
  btnClose = button("btnClose", this);
  btnClose->setDefault(true);
  chkLoadTipsAtStartup = new QCheckBox(this);
  chkLoadTipsAtStartup->setObjectName(QStringLiteral("chkLoadTipsAtStartup"));

  auto* panel = new QFrame(this);
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setBackgroundRole(QPalette::Base);
  panel->setAutoFillBackground(true);
  auto* text = new QVBoxLayout;
  text->addWidget(lblDidyouknow);
  text->addWidget(lblTipText, 1);
  auto* panelLayout = new QHBoxLayout(panel);
  panelLayout->addWidget(picPicture);
  panelLayout->addLayout(text, 1);

  // The Yes button and the next button share one place.
  auto* shared = new QWidget(this);
  auto* sharedLayout = new QStackedLayout(shared);
  // In this mode the layout does not itself pick one page to show, so Form_Activate decides which
  // button is seen by hiding the other.
  sharedLayout->setStackingMode(QStackedLayout::StackAll);
  sharedLayout->addWidget(btnNextTip);
  sharedLayout->addWidget(btnYes);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(chkLoadTipsAtStartup);
  buttons->addStretch(1);
  buttons->addWidget(btnPrevTip);
  buttons->addWidget(shared);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(panel, 1);
  layout->addLayout(buttons);
  resize(480, 240);

  connect(btnNextTip, &QPushButton::clicked, this, [] { ShowNextTip(); });
  connect(btnPrevTip, &QPushButton::clicked, this, [] { ShowPreviousTip(); });
  connect(btnYes, &QPushButton::clicked, this, [this] {
    // Recorded before hiding, because hiding a dialog ends its modal loop and the caller may read
    // the answer straight away.
    m_userWantsWizard = true;
    hide();
  });
  connect(btnClose, &QPushButton::clicked, this, &QWidget::hide);
  // Tied to clicked rather than toggled, so a user's click changes the setting while
  // setLoadTipsAtStartup and the line below change just the box.
  connect(chkLoadTipsAtStartup, &QCheckBox::clicked, this,
          [this] { startupSettings().gQTEnabled = chkLoadTipsAtStartup->isChecked(); });
  // The box shows the setting as loaded, however late the dialog is made.
  chkLoadTipsAtStartup->setChecked(startupSettings().gQTEnabled);
  Form_Load();
}

FQuickTip::~FQuickTip() = default;

// A failed language set-up is ignored, and the captions are set all the same.
void FQuickTip::Form_Load() {
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
  }
  FQuickTip_ConfigureForLocalisation();
}

void FQuickTip::FQuickTip_ConfigureForLocalisation() {
  setWindowTitle(LocalString(0));
  btnPrevTip->setText(LocalString(1));
  btnNextTip->setText(LocalString(2));
  lblDidyouknow->setText(LocalString(3));
  // Form_Activate replaces this caption with string 279 for the offer and puts string 4 back for
  // tips.
  btnClose->setText(LocalString(4));
  chkLoadTipsAtStartup->setText(LocalString(5));
  btnYes->setText(LocalString(437));
}

void FQuickTip::setTipText(const QString& text) { lblTipText->setText(text); }

// Enabling is separate from visibility: buttons disabled here stay disabled when Form_Activate
// hides them and shows them again.
void FQuickTip::setNavigationEnabled(bool enabled) {
  btnPrevTip->setEnabled(enabled);
  btnNextTip->setEnabled(enabled);
}

void FQuickTip::setLoadTipsAtStartup(bool ticked) { chkLoadTipsAtStartup->setChecked(ticked); }

void FQuickTip::showEvent(QShowEvent* e) {
  // The dialog is hidden between uses, so each use shows it anew.
  Form_Activate();
  QDialog::showEvent(e);
}

void FQuickTip::Form_Activate() {
  if (m_displayWizardOffer) {
    // Clearing the request makes the offer appear once, and the next showing returns to tips.
    // Clearing the answer as well keeps a Yes from an earlier offer from being taken for this one.
    m_displayWizardOffer = false;
    m_userWantsWizard = false;
    chkLoadTipsAtStartup->hide();
    btnPrevTip->hide();
    btnNextTip->hide();
    btnYes->show();
    btnClose->setText(LocalString(279));
    // This overwrites the tip on view, and the tips branch does not restore it, so a tip has to be
    // set through setTipText after an offer.
    lblTipText->setText(LocalString(280));
  } else {
    // Undoes what an earlier offer hid; without it the reused dialog would keep the offer's
    // controls.
    chkLoadTipsAtStartup->show();
    btnPrevTip->show();
    btnNextTip->show();
    btnYes->hide();
    btnClose->setText(LocalString(4));
  }
}

}  // namespace qx::main
