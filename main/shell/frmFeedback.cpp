/*
 * Builds the feedback dialog in code, fills its texts from the string table and carries out its
 * links and buttons. The constructor creates the controls, connects their signals and then runs
 * Form_Load, which fills the category list and sets the radio buttons from the stored choice.
 * Selecting a row shows the frame with the matching number, shifted by one when the programme's
 * row is left out. Links go out through the shell or the mail helper and report a failure in a
 * message box; the stored choice is written in cmdOK_Click.
 */
#include "main/shell/frmFeedback.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/ToolCalls.h"
#include "main/shell/FQXMain.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/ShellHelpers.h"
#include "main/shell/UsageReport.h"

#include "platform/vb/App.h"
#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/win/MessageBox.h"
#include "platform/ui/ModalDialogs.h"

#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <functional>

namespace qx::main {
namespace {

// Ids for LocalString. Some texts serve twice: kStringProgramme, kStringSupport and kStringEmail
// are both a frame's title and its row in the list.
constexpr qint32 kStringCaption = 299;
constexpr qint32 kStringEmail = 300;
constexpr qint32 kStringEmailLink = 301;
constexpr qint32 kStringProgramme = 302;
constexpr qint32 kStringNo = 303;
constexpr qint32 kStringYes = 304;
constexpr qint32 kStringMoreInfo = 305;
constexpr qint32 kStringSupportLink = 306;
constexpr qint32 kStringCategory = 307;
constexpr qint32 kStringSupport = 308;
constexpr qint32 kStringProgrammeText = 309;
constexpr qint32 kStringSupportText = 310;
constexpr qint32 kStringEmailText = 311;
constexpr qint32 kStringMailFailed = 312;
constexpr qint32 kStringOpenFailed = 313;
constexpr qint32 kStringOK = 45613;
constexpr qint32 kStringCancel = 45614;
constexpr qint32 kStringMoreInfoAddress = 55899;
constexpr qint32 kStringSupportAddress = 55900;
constexpr qint32 kStringMessageTitle = 55022;

// A label that acts as a link: the hand cursor over it, and a click.
class LinkLabel : public QLabel {
 public:
  // onClick must not be empty: it is called without a check, and an empty std::function throws.
  LinkLabel(const char* name, QWidget* parent, std::function<void()> onClick)
      : QLabel(parent), m_onClick(std::move(onClick)) {
    setObjectName(QLatin1String(name));
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    setForegroundRole(QPalette::Link);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The release has to fall inside the label, so the user can still back out by dragging off it
    // before letting go.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) m_onClick();
    QLabel::mouseReleaseEvent(e);
  }

 private:
  std::function<void()> m_onClick;
};

QLabel* textLabel(const char* name, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setWordWrap(true);
  return l;
}

// Major 4, minor 1 and revision 27 give "4.1.27"; the feedback mail's subject carries it.
QString versionText() {
  return QStringLiteral("%1.%2.%3").arg(qx::vb::App::Major()).arg(qx::vb::App::Minor()).arg(qx::vb::App::Revision());
}

}  // namespace

frmFeedback::frmFeedback(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmFeedback"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  lblCategory = new QLabel(this);
  lblCategory->setObjectName(QStringLiteral("lblCategory"));
  lstCategory = new QListWidget(this);
  lstCategory->setObjectName(QStringLiteral("lstCategory"));
  // A shortcut letter in the label's text moves the focus to the list.
  lblCategory->setBuddy(lstCategory);
  // The index is the category number that visibleCategory returns and lstCategory_Click selects
  // by, so the order of the frames must stay.
  for (int i = 0; i < 3; ++i) {
    fraDesc[i] = new QGroupBox(this);
    fraDesc[i]->setObjectName(QStringLiteral("fraDesc_%1").arg(i));
  }
  lblCEPDesc = textLabel("lblCEPDesc", fraDesc[0]);
  optNo = new QRadioButton(fraDesc[0]);
  optNo->setObjectName(QStringLiteral("optNo"));
  optYes = new QRadioButton(fraDesc[0]);
  optYes->setObjectName(QStringLiteral("optYes"));
  // The link handlers capture this; the labels are children of the dialog's frames and so do not
  // outlive it.
  lblMoreInfo = new LinkLabel("lblMoreInfo", fraDesc[0], [this] { lblMoreInfo_Click(); });
  lblTSDesc = textLabel("lblTSDesc", fraDesc[1]);
  lblTSLink = new LinkLabel("lblTSLink", fraDesc[1], [this] { lblTSLink_Click(); });
  lblEmailDesc = textLabel("lblEmailDesc", fraDesc[2]);
  lblEmailLink = new LinkLabel("lblEmailLink", fraDesc[2], [this] { lblEmailLink_Click(); });
  cmdOK = new QPushButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

  auto* programme = new QVBoxLayout(fraDesc[0]);
  programme->addWidget(lblCEPDesc);
  programme->addWidget(optNo);
  programme->addWidget(optYes);
  programme->addWidget(lblMoreInfo);
  programme->addStretch(1);
  auto* support = new QVBoxLayout(fraDesc[1]);
  support->addWidget(lblTSDesc);
  support->addWidget(lblTSLink);
  support->addStretch(1);
  auto* mail = new QVBoxLayout(fraDesc[2]);
  mail->addWidget(lblEmailDesc);
  mail->addWidget(lblEmailLink);
  mail->addStretch(1);

  // The three frames share one place; one is visible at a time.
  auto* frames = new QWidget(this);
  auto* stack = new QStackedLayout(frames);
  // StackAll leaves showing and hiding to lstCategory_Click; the default mode would hide all but
  // the layout's own current widget.
  stack->setStackingMode(QStackedLayout::StackAll);
  for (QGroupBox* frame : fraDesc) stack->addWidget(frame);
  auto* left = new QVBoxLayout;
  left->addWidget(lblCategory);
  left->addWidget(lstCategory, 1);
  auto* body = new QHBoxLayout;
  body->addLayout(left);
  body->addWidget(frames, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addLayout(buttons);
  resize(560, 300);

  // Connected before Form_Load, so setting the first row there already reaches the handler.
  connect(lstCategory, &QListWidget::currentRowChanged, this, [this] { lstCategory_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
  // Last, because it writes to the controls created above.
  Form_Load();
}

frmFeedback::~frmFeedback() = default;

// Sets the fonts, texts, category list and stored choice, in that order. A COM error from the font
// set-up is swallowed and loading goes on.
void frmFeedback::Form_Load() {
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The default fonts stay: no reason to refuse the dialog.
  }
  setWindowTitle(LocalString(kStringCaption));
  lblCategory->setText(LocalString(kStringCategory));
  fraDesc[0]->setTitle(LocalString(kStringProgramme));
  lblCEPDesc->setText(LocalString(kStringProgrammeText));
  optNo->setText(LocalString(kStringNo));
  optYes->setText(LocalString(kStringYes));
  lblMoreInfo->setText(LocalString(kStringMoreInfo));
  fraDesc[1]->setTitle(LocalString(kStringSupport));
  lblTSDesc->setText(LocalString(kStringSupportText));
  lblTSLink->setText(LocalString(kStringSupportLink));
  fraDesc[2]->setTitle(LocalString(kStringEmail));
  lblEmailDesc->setText(LocalString(kStringEmailText));
  lblEmailLink->setText(LocalString(kStringEmailLink));
  cmdOK->setText(LocalString(kStringOK));
  cmdCancel->setText(LocalString(kStringCancel));

  // Must be set before the first row is chosen: lstCategory_Click uses it to turn a row into a
  // frame number.
  m_programmeMissing = toolCalls().CEPDisabled();
  if (!m_programmeMissing) lstCategory->addItem(LocalString(kStringProgramme));
  lstCategory->addItem(LocalString(kStringSupport));
  lstCategory->addItem(LocalString(kStringEmail));
  lstCategory->setCurrentRow(0);
  // Called directly as well, so the frames are right even if setting the row raised no signal; a
  // second run changes nothing.
  lstCategory_Click();
  // Without a stored value the default "F" selects No; anything other than exactly "T" counts as
  // No too.
  const bool optedIn = GetUsageSetting(QStringLiteral("Startup"), QStringLiteral("CEP"), QStringLiteral("F")) == u"T";
  (optedIn ? optYes : optNo)->setChecked(true);
}

// Tests isHidden rather than isVisible, because isVisible is false for every frame until the
// dialog itself is on screen. Returns -1 when all three are hidden.
int frmFeedback::visibleCategory() const {
  for (int i = 0; i < 3; ++i)
    if (!fraDesc[i]->isHidden()) return i;
  return -1;
}

void frmFeedback::lstCategory_Click() {
  // With the programme's row missing, row 0 is technical support: 0 + 1 gives frame 1, and row 1
  // gives frame 2.
  const int category = lstCategory->currentRow() + (m_programmeMissing ? 1 : 0);
  // With no current row (-1) the frame on view stays.
  if (lstCategory->currentRow() < 0 || category > 2) return;
  for (int i = 0; i < 3; ++i) fraDesc[i]->setVisible(i == category);
}

// Takes the id of the string that holds the address, not the address itself. A false answer from
// ShellOpen becomes a warning; the dialog stays open either way.
void frmFeedback::openAddress(qint32 addressId) {
  if (!ShellOpen(LocalString(addressId)))
    qx::win::MsgBox(LocalString(kStringOpenFailed), qx::win::vbExclamation, LocalString(kStringMessageTitle));
}

void frmFeedback::lblMoreInfo_Click() { openAddress(kStringMoreInfoAddress); }

void frmFeedback::lblTSLink_Click() { openAddress(kStringSupportAddress); }

void frmFeedback::lblEmailLink_Click() {
  // The link's visible text is also the recipient, so a translation of that string must remain a
  // mail address. The subject reads, for example, "QX Feedback (4.1.27)".
  if (!OpenMailTo(LocalString(kStringEmailLink), QStringLiteral("QX Feedback (") + versionText() + u')', QString()))
    qx::win::MsgBox(LocalString(kStringMailFailed), qx::win::vbExclamation, LocalString(kStringMessageTitle));
}

// Saves before closing, so an exception while saving leaves the dialog unaccepted. When the
// programme has no row, the radio buttons still hold what Form_Load read, and that choice is saved
// again.
void frmFeedback::cmdOK_Click() {
  SaveUsageChoice(optYes->isChecked(), QDate::currentDate());
  accept();
}

void frmFeedback::cmdCancel_Click() { reject(); }

void ShowFeedbackDialog() {
  // Lives on the stack for the length of the modal call. The result is not needed, since
  // cmdOK_Click has already stored the choice.
  frmFeedback dialog;
  qx::ui::showModal(&dialog, state().gMainForm.data());
}

}  // namespace qx::main
