/*
 * Puts a hosted menu control above OK and Cancel and returns the user's choice through public
 * fields. SetFormData loads the form on first use, widens it to its title and passes the menu data
 * to the control, whose answer it returns. From then on the control drives the dialog by events:
 * one switches OK on or off, another closes the dialog with or without the selection. The closing
 * paths meet in unload, which ends the dialog as Rejected in each case, so the outcome is read
 * from OKPressed and not from the dialog's result code.
 */
#include "main/browser/FNewRequested.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>

namespace qx::main {
namespace {

constexpr double kMinimumSize = 2500;  // twips
constexpr double kGap = 120;
constexpr double kButtonMargin = 180;
// Room beside the title's text in the title bar: the window's icon and its buttons.
constexpr int kTitleBarRoom = 140;  // pixels
constexpr qint32 kStringCancel = 40584;
constexpr qint32 kStringOk = 40585;

// Passes a failure on with the procedure added to its source.
[[noreturn]] void reraise(const qx::com::ComError& e, const char* procedure) {
  throw qx::com::ComError(e.number(), e.description(),
                          e.source() + QStringLiteral("\r\nNewTypeDlg.") + QString::fromLatin1(procedure), e.helpFile(),
                          e.helpContext());
}

// Only a ComError gets the added line; other exceptions pass unchanged. Nested guards add one line
// each, innermost first: a failure in the resize that Form_Load starts ends with
// NewTypeDlg.Form_Resize and then NewTypeDlg.Form_Load.
template <class F>
void guarded(const char* procedure, F&& body) {
  try {
    body();
  } catch (const qx::com::ComError& e) {
    reraise(e, procedure);
  }
}

}  // namespace

FNewRequested::FNewRequested(qx::engine::MenuCtrl* control, QWidget* parent)
    : QDialog(parent), m_ctl(control), m_ok(new QPushButton(this)), m_cancel(new QPushButton(this)) {
  setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FNewRequested"));
  setObjectName(QStringLiteral("FNewRequested"));
  m_ok->setObjectName(QStringLiteral("OKButton"));
  m_cancel->setObjectName(QStringLiteral("CancelButton"));
  m_ok->setAutoDefault(false);
  m_cancel->setAutoDefault(false);
  if (!m_ctl) {
    m_ctlObject = qx::com::createObject(QStringLiteral("QXViewBrowser.uctMenuCtrl"));
    m_ctl = dynamic_cast<qx::engine::MenuCtrl*>(m_ctlObject.get());
    if (!m_ctl) qx::com::raiseError(qx::com::TypeMismatch, {}, QStringLiteral("QXViewBrowser.uctMenuCtrl"));
  }
  m_menu = m_ctl->controlWidget();
  m_menu->setParent(this);
  m_menu->setObjectName(QStringLiteral("uctMenuCtrlObj"));
  m_ctl->setEvents(this);
  connect(m_ok, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
  resize(qx::ui::pixelsX(4800), qx::ui::pixelsY(4200));
}

FNewRequested::~FNewRequested() {
  // The control may outlive the dialog, so it must lose its event target first. Its widget is then
  // deleted while m_ctlObject still holds the control; left to the QWidget destructor, it would go
  // after the members.
  if (m_ctl) m_ctl->setEvents(nullptr);
  delete m_menu.data();
}

void FNewRequested::Form_Load() {
  guarded("Form_Load", [this] {
    m_loaded = true;
    Form_Resize();
    try {
      qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                    {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
    } catch (const qx::com::ComError&) {
      // The dialog keeps the font it has.
    }
    m_cancel->setText(LocalString(kStringCancel));
    m_ok->setText(LocalString(kStringOk));
    m_ok->setEnabled(false);
    setWindowTitle(m_title);
  });
}

void FNewRequested::Form_Resize() {
  // The resize below can deliver a resize event at once, which calls back in here. The flag makes
  // that inner call return, and the outer one goes on with the corrected size.
  if (m_resizing) return;
  guarded("Form_Resize", [this] {
    m_resizing = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{m_resizing};
    const int minWidth = qx::ui::pixelsX(kMinimumSize);
    const int minHeight = qx::ui::pixelsY(kMinimumSize);
    if (width() < minWidth || height() < minHeight) resize(qMax(width(), minWidth), qMax(height(), minHeight));
    const double scaleWidth = qx::ui::twipsX(width());
    const double scaleHeight = qx::ui::twipsY(height());
    const double bw = qRound(qx::ui::twipsX(qMax(m_ok->sizeHint().width(), qx::ui::pixelsX(1215))));
    const double bh = qRound(qx::ui::twipsY(qMax(m_ok->sizeHint().height(), qx::ui::pixelsY(375))));
    // At 4800 by 4200 twips with buttons of 1215 by 375, the list is 4200 - 375 - 240 = 3585 high,
    // the buttons start at 3705 from the top, Cancel at 3405 and OK at 2010 from the left.
    const double listHeight = scaleHeight - bh - 2 * kGap;
    const double cancelLeft = scaleWidth - bw - kButtonMargin;
    qx::ui::setTwipsGeometry(m_cancel, cancelLeft, listHeight + kGap, bw, bh);
    qx::ui::setTwipsGeometry(m_ok, cancelLeft - bw - kButtonMargin, listHeight + kGap, bw, bh);
    if (m_menu) qx::ui::setTwipsGeometry(m_menu, 0, 0, scaleWidth, qMax(0.0, listHeight));
  });
}

void FNewRequested::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (!m_loaded) return;
  try {
    Form_Resize();
  } catch (const qx::com::ComError&) {
    // A window event has no caller to take the failure.
  }
}

void FNewRequested::Form_KeyPress(qint32 keyAscii) {
  guarded("Form_KeyPress", [&] {
    if (keyAscii == 27) unload();
  });
}

void FNewRequested::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Form_KeyPress(27);
    return;
  }
  QDialog::keyPressEvent(event);
}

void FNewRequested::reject() { unload(); }

void FNewRequested::OKButton_Click() {
  guarded("OKButton_Click", [this] {
    if (!m_ok->isEnabled()) return;
    m_ctl->GetSelection(OKPressed, SelectedClass, SelectedType, SelectedExtra);
    unload();
  });
}

void FNewRequested::CancelButton_Click() {
  OKPressed = false;
  unload();
}

void FNewRequested::uctMenuCtrlObj_CloseContainer(bool accept) {
  guarded("uctMenuCtrlObj_CloseContainer", [&] {
    // With OK enabled, OKButton_Click has already unloaded and the second unload finds the window
    // hidden. With OK disabled it returns at once, and the unload below is what closes the dialog,
    // without a selection.
    if (accept) OKButton_Click();
    else OKPressed = false;
    unload();
  });
}

void FNewRequested::uctMenuCtrlObj_EnableOK(bool enable) { m_ok->setEnabled(enable); }

bool FNewRequested::SetFormData(const QString& menuText, const QString& title, qint32 request, qint32 second,
                                qint32 third, qint32 mode) {
  bool offers = false;
  guarded("SetFormData", [&] {
    m_title = title;
    SelectedClass = request;
    SelectedType = second;
    if (!m_loaded) Form_Load();
    // The title is the question the dialog asks: the dialog is made wide enough to show it whole.
    setWindowTitle(m_title);
    const int titleWidth = QFontMetrics(font()).horizontalAdvance(m_title) + kTitleBarRoom;
    if (width() < titleWidth) resize(titleWidth, height());
    m_ctl->setMenuMode(qint16(mode));
    QString text = menuText;
    // The control gets copies, so nothing it writes to them reaches SelectedClass or SelectedType,
    // which keep the request until OK is clicked.
    qint32 r = request, s = second, t = third;
    offers = m_ctl->SetMenuData(text, r, s, t);
  });
  return offers;
}

void FNewRequested::Show(const QVariant& modal) {
  if (!m_loaded) Form_Load();
  m_unloaded = false;
  if (modal.isValid() && modal.toInt() == 1) qx::ui::showModal(this);
  else show();
}

// Works for a dialog that was never shown too: the flag is set and done is skipped.
void FNewRequested::unload() {
  m_unloaded = true;
  if (isVisible()) done(QDialog::Rejected);
}

}  // namespace qx::main
