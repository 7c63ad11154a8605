/*
 * Shows one error in a fixed-size dialog, with a part for details that unfolds on request. The
 * constructor builds the controls, Initialise fills them and chooses which labels are visible, and
 * Form_Activate then stacks them by their real text heights and sets the window's height.
 * Initialise has to run before the window is shown, because the layout depends on its texts,
 * details and help file. Help can be reached by button or by key, and both end in ShowHelp.
 */
#include "utils/windows/frmErrorDialog.h"

#include "utils/windows/Dlgs.h"
#include "utils/general/ProjectGlobals.h"
#include "utils/general/QXEnums.h"
#include "utils/general/QXUtilities.h"
#include "utils/windows/UiResources.h"

#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace qx::utils {
namespace {

using qx::ui::pixelsX;
using qx::ui::pixelsY;
using qx::ui::setTwipsGeometry;

// The form's inner size in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so 5865 by 5145
// makes 391 by 343 pixels.
constexpr double kClientWidth = 5865;
constexpr double kClientHeight = 5145;

// A label that sizes its height to its wrapped text.
void autoSize(QLabel* label) { label->resize(label->width(), std::max(label->heightForWidth(label->width()), 0)); }

QLabel* makeLabel(QWidget* parent, const char* name, double l, double t, double w, double h, bool wrap) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(wrap);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Error texts may contain angle brackets; plain text format keeps Qt from taking them for rich
  // text.
  label->setTextFormat(Qt::PlainText);
  setTwipsGeometry(label, l, t, w, h);
  return label;
}

QPushButton* makeButton(QWidget* parent, const char* name, double l, double t, double w, double h) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QLatin1String(name));
  setTwipsGeometry(button, l, t, w, h);
  return button;
}

}  // namespace

frmErrorDialog::frmErrorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmErrorDialog"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  Picture1 = makeLabel(this, "Picture1", 120, 240, 480, 480, false);
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
  lblError = makeLabel(this, "lblError", 960, 240, 4770, 195, true);
  lblDescription = makeLabel(this, "lblDescription", 960, 720, 4770, 390, true);
  // This label and lblErrorWithoutIcon lie over the same area as lblError and lblDescription, so
  // Initialise has to leave only one arrangement visible.
  lblErrorWithIcon = makeLabel(this, "lblErrorWithIcon", 960, 240, 4770, 975, true);
  lblErrorWithIcon->hide();
  lblErrorWithoutIcon = makeLabel(this, "lblErrorWithoutIcon", 120, 120, 5610, 1095, true);
  lblErrorWithoutIcon->hide();
  cmdHelp = makeButton(this, "cmdHelp", 120, 1320, 1440, 350);
  cmdOK = makeButton(this, "cmdOK", 2760, 1320, 1440, 350);
  cmdOK->setDefault(true);
  cmdDetails = makeButton(this, "cmdDetails", 4290, 1320, 1440, 350);
  fraDetails = new QGroupBox(this);
  fraDetails->setObjectName(QStringLiteral("fraDetails"));
  setTwipsGeometry(fraDetails, 120, 1800, 5610, 3255);
  txtDetails = new QPlainTextEdit(fraDetails);
  txtDetails->setObjectName(QStringLiteral("txtDetails"));
  txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setTwipsGeometry(txtDetails, 120, 240, 5370, 2895);
  setFixedSize(pixelsX(kClientWidth), pixelsY(kClientHeight));

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdDetails, &QPushButton::clicked, this, [this] { cmdDetails_Click(); });
  connect(cmdHelp, &QPushButton::clicked, this, [this] { ShowHelp(); });

  // The form sees key presses before its controls.
  installEventFilter(this);
  // An event filter works per object, so each child needs its own. This has to follow the creation
  // of the controls, as findChildren returns only those that exist.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);

  Timer1 = new qx::ui::Timer(this);
  // Each tick brings the dialog to the front again, so that it does not stay hidden behind other
  // windows. The timer is a child of the dialog and is deleted with it.
  connect(Timer1, &qx::ui::Timer::timeout, this, [this] { qx::ui::bringToFront(this); });
  Timer1->start(1000);

  // Load.
  FormLanguageSetUp(static_cast<QWidget*>(this));
  frmerrordialog_ConfigureForLocalisation();
}

frmErrorDialog::~frmErrorDialog() = default;

void frmErrorDialog::frmerrordialog_ConfigureForLocalisation() {
  // Stands only until Initialise puts the error's source in the title.
  setWindowTitle(localString(41118));
  fraDetails->setTitle(localString(41119));
  cmdOK->setText(localString(41120));
  cmdDetails->setText(localString(41121));
  cmdHelp->setText(localString(41122));
}

void frmErrorDialog::Initialise(const QString& source, qint32 number, const QString& description,
                                const QString& details, const QString& helpFile, const QVariant& helpContext,
                                bool showIcon) {
  setWindowTitle(source);
  if (number != 0) {
    lblError->setText(formatLocalString(41124, {number}));
  } else {
    // An error without a number has no number line, so its description takes the whole area beside
    // the icon.
    lblError->hide();
    lblDescription->hide();
    lblErrorWithoutIcon->hide();
    lblErrorWithIcon->show();
  }
  // Comes after the number test and overrides it: without an icon, the wide label is used whatever
  // the number is.
  if (!showIcon) {
    Picture1->hide();
    lblError->hide();
    lblDescription->hide();
    lblErrorWithIcon->hide();
    lblErrorWithoutIcon->show();
  }
  // All three labels get the text, so the choice of visible label above does not matter here.
  lblDescription->setText(description);
  lblErrorWithoutIcon->setText(description);
  lblErrorWithIcon->setText(description);
  txtDetails->setPlainText(details);
  m_strHelpFile = helpFile;
  m_varHelpContext = helpContext;
  autoSize(lblError);
  autoSize(lblDescription);
}

bool frmErrorDialog::event(QEvent* e) {
  // Runs at every activation and not just the first, so the layout is worked out anew each time.
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QDialog::event(e);
}

bool frmErrorDialog::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key == Qt::Key_F1 || key == Qt::Key_Help) {
      ShowHelp();
      // Consumes the key, so the control with the focus does not handle it as well.
      return true;
    }
  }
  return QDialog::eventFilter(watched, e);
}

void frmErrorDialog::Form_Activate() {
  // Heights come first, because each position below builds on the one above. At 15 twips to the
  // pixel the gap of 210 is 14 pixels: an error line at 16 with height 13 puts the description at
  // 43, and a description 26 high puts the buttons at 83.
  autoSize(lblError);
  autoSize(lblDescription);
  lblDescription->move(lblDescription->x(), lblError->y() + lblError->height() + pixelsY(210));
  const int buttonTop = lblDescription->y() + lblDescription->height() + pixelsY(210);
  for (QPushButton* b : {cmdOK, cmdHelp, cmdDetails}) b->move(b->x(), buttonTop);
  cmdHelp->setEnabled(!m_strHelpFile.isEmpty());
  cmdHelp->setVisible(!m_strHelpFile.isEmpty());
  cmdDetails->setText(localString(41123));
  fraDetails->move(fraDetails->x(), cmdOK->y() + cmdOK->height() + pixelsY(210));
  // The details start folded; the height set at the end stops just below the buttons.
  fraDetails->hide();
  if (!txtDetails->toPlainText().isEmpty()) {
    cmdDetails->setEnabled(true);
    // Right-aligns the button, leaving a margin of 105 twips to the window's edge.
    cmdDetails->move(width() - pixelsX(105) - cmdDetails->width(), cmdDetails->y());
  } else {
    cmdDetails->setEnabled(false);
  }
  setClientHeight(cmdOK->y() + cmdOK->height() + pixelsY(105));
}

void frmErrorDialog::cmdDetails_Click() {
  fraDetails->show();
  setClientHeight(fraDetails->y() + fraDetails->height() + pixelsY(210));
  // The details can be unfolded only once per layout; Form_Activate enables the button again.
  cmdDetails->setEnabled(false);
}

// Only hides the dialog; ShowErrorDialog owns the object and deletes it when it returns.
void frmErrorDialog::cmdOK_Click() { hide(); }

// A fixed size keeps the width and stops the user from resizing the window.
void frmErrorDialog::setClientHeight(int pixels) { setFixedSize(width(), pixels); }

void frmErrorDialog::ShowHelp() {
  // An error here would end the program in the original event handler; it is shown instead.
  try {
    // An invalid variant counts as no context, and so does an empty text; both lead to the branch
    // without a topic.
    const QString context = m_varHelpContext.isValid() ? qx::vb::CStr(m_varHelpContext) : QString();
    const qx::com::Ptr<QXUtilities> utilities = g_objUtilities();
    const qint32 hwnd = qint32(qx::ui::handleOf(this));
    if (!context.isEmpty()) {
      QString topic = context;
      utilities->QX_Util_Help(QXEnums::Help_Mode_Context, topic, hwnd);
    } else {
      QString topic;
      utilities->QX_Util_Help(QXEnums::Help_Mode_TOC, topic, hwnd);
    }
  } catch (const qx::com::ComError& e) {
    qx::win::MsgBox(e.description(), qx::win::vbCritical, e.source());
  }
}

}  // namespace qx::utils
