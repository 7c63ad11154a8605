/*
 * Builds and runs the modal crash dialog. The constructor lays out the widgets with English
 * captions; the first show event puts in the localised texts, applies the mail setting and fits
 * the height, so that setting must be made before showing. The buttons go through one finishing
 * step that stores the choice before it closes the dialog, and ShowCrashDialog reads it when the
 * modal call returns. The arrow pointer set at load is taken back once, whichever way the dialog
 * ends.
 */
#include "main/infrastructure/frmExceptionHandling.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qx::main {
namespace {

void setBold(QLabel* label) {
  QFont f = label->font();
  f.setBold(true);
  label->setFont(f);
}

QLabel* wrappedLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

}  // namespace

frmExceptionHandling::frmExceptionHandling(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmExceptionHandling"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // Design-time captions; the localised texts replace them at load.
  lblOne = wrappedLabel("lblOne", QStringLiteral("The program has encountered a problem and needs to close.  We are sorry for the inconvenience."), this);
  lblTwo = wrappedLabel("lblTwo", QStringLiteral("If you were in the middle of something the information you were working on might be lost."), this);
  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  lblThree = wrappedLabel("lblThree", QStringLiteral("Please tell us about this problem."), Frame1);
  lblFour = wrappedLabel("lblFour", QStringLiteral("We can create an error report that you can send to us via email.  To view or add additional information to the report choose the 'Edit Report' button. We will treat this report as confidential."), Frame1);
  chkSave = new QCheckBox(QStringLiteral("S&ave Report"), this);
  chkSave->setObjectName(QStringLiteral("chkSave"));
  cmdEdit = new QPushButton(QStringLiteral("&Edit Report"), this);
  cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
  cmdSend = new QPushButton(QStringLiteral("&Send Report"), this);
  cmdSend->setObjectName(QStringLiteral("cmdSend"));
  cmdDontSend = new QPushButton(QStringLiteral("&Dont Send"), this);
  cmdDontSend->setObjectName(QStringLiteral("cmdDontSend"));
  // Qt makes push buttons in a dialog auto-default, so the one with the focus would take over the
  // Enter key. With that off, Send stays the default button.
  for (QPushButton* b : {cmdEdit, cmdSend, cmdDontSend}) b->setAutoDefault(false);
  cmdSend->setDefault(true);
  setBold(lblOne);
  setBold(lblThree);

  auto* frameLayout = new QVBoxLayout(Frame1);
  frameLayout->addWidget(lblThree);
  frameLayout->addWidget(lblFour);
  frameLayout->addWidget(chkSave);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdEdit);
  buttons->addWidget(cmdSend);
  buttons->addWidget(cmdDontSend);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblOne);
  layout->addWidget(lblTwo);
  layout->addSpacing(6);
  layout->addWidget(Frame1);
  layout->addLayout(buttons);
  setFixedWidth(500);

  connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
  connect(cmdEdit, &QPushButton::clicked, this, [this] { cmdEdit_Click(); });
  connect(cmdDontSend, &QPushButton::clicked, this, [this] { cmdDontSend_Click(); });
}

// Covers a form destroyed while still open, without passing through done.
frmExceptionHandling::~frmExceptionHandling() { restorePointer(); }

void frmExceptionHandling::showEvent(QShowEvent* e) {
  if (!m_loaded) {
    // A form can get more than one show event. A second load would clear the choice and push a
    // second pointer that nothing takes back.
    m_loaded = true;
    Form_Load();
  }
  QDialog::showEvent(e);
}

void frmExceptionHandling::Form_Load() {
  // Comes before the form's own captions, so the texts set next are the ones that stay.
  call(QXUtilitiesObject(), "QXFormLanguageSetUp", {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  frmExceptionHandler_ConfigureForLocalisation();
  setBold(lblOne);
  setBold(lblThree);
  // The check box starts unticked and cannot be ticked while hidden, so without mail "Dont Send"
  // gives 0.
  if (!m_blnMapiAvailable) {
    cmdEdit->setEnabled(false);
    cmdEdit->setVisible(false);
    chkSave->setEnabled(false);
    chkSave->setVisible(false);
  }
  // Stays 0 unless a button stores a choice, which makes closing the window count as not sending.
  m_intChoice = 0;
  // Whatever the pointer was (an hourglass, most likely), the dialog wants the arrow.
  QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  m_pointerSet = true;
  // The wrapped texts decide the height at the form's fixed width.
  layout()->activate();
  // The plain size hint is not worked out for the fixed 500 pixels, so the layout is asked for its
  // height at that width when it can tell.
  setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : sizeHint().height());
}

void frmExceptionHandling::frmExceptionHandler_ConfigureForLocalisation() {
  const bool mail = m_blnMapiAvailable;
  setWindowTitle(LocalString(55022));
  cmdEdit->setText(LocalString(198));
  chkSave->setText(LocalString(199));
  lblOne->setText(LocalString(200));
  lblTwo->setText(LocalString(201));
  lblThree->setText(LocalString(202));
  // Without mail three texts switch from 203, 204 and 205 to 206, 207 and 208, to suit a Send
  // button that saves instead.
  lblFour->setText(LocalString(mail ? 203 : 206));
  cmdDontSend->setText(LocalString(mail ? 204 : 207));
  cmdSend->setText(LocalString(mail ? 205 : 208));
}

qint16 frmExceptionHandling::saveBit() const { return chkSave->isChecked() ? 4 : 0; }

// With mail the answer is 1, or 5 with the box ticked (1 + 4). Without mail it is 4, the save bit
// alone.
void frmExceptionHandling::cmdSend_Click() { finish(m_blnMapiAvailable ? qint16(1 + saveBit()) : qint16(4)); }
void frmExceptionHandling::cmdEdit_Click() { finish(qint16(2 + saveBit())); }
// The box counts here too: ticked, the answer is 4, so a report can be saved without being sent.
void frmExceptionHandling::cmdDontSend_Click() { finish(saveBit()); }

void frmExceptionHandling::finish(qint16 choice) {
  m_intChoice = choice;
  restorePointer();
  accept();
}

// Escape and the window's close button arrive here through reject, and finish through accept, so
// the pointer is restored on these ways out.
void frmExceptionHandling::done(int result) {
  restorePointer();
  QDialog::done(result);
}

// Called from finish, done and the destructor. The flag lets only the first call pop Qt's pointer
// stack; a further pop could remove an override set elsewhere.
void frmExceptionHandling::restorePointer() {
  if (!m_pointerSet) return;
  m_pointerSet = false;
  QGuiApplication::restoreOverrideCursor();
}

qint16 ShowCrashDialog(bool mailAvailable) {
  frmExceptionHandling form;
  form.setMapiAvailable(mailAvailable);
  qx::ui::showModal(&form);
  return form.UserChoice();
}

}  // namespace qx::main
