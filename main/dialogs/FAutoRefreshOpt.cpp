/*
 * Asks a yes/no question and keeps the answer in m_autoRefresh for the caller to read. The
 * constructor builds the controls, connects them and then runs Form_Load, which sets the texts and
 * the initial "yes". After that, clicks on the two options update the answer at once, so OK merely
 * closes the dialog.
 */
#include "main/dialogs/FAutoRefreshOpt.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Err.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>

namespace qx::main {
namespace {

constexpr qint32 kStringCaption = 554;
constexpr qint32 kStringQuestion = 555;
constexpr qint32 kStringYes = 556;
constexpr qint32 kStringNo = 557;
constexpr qint32 kStringHelp = 558;
constexpr qint32 kStringFrame = 559;
constexpr qint32 kStringOK = 45613;

}  // namespace

FAutoRefreshOpt::FAutoRefreshOpt(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FAutoRefreshOpt"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  Label_Ques = new QLabel(this);
  Label_Ques->setObjectName(QStringLiteral("Label_Ques"));
  Label_Ques->setWordWrap(true);
  Frame1 = new QGroupBox(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  // Both options have the group box as parent, which makes Qt treat them as exclusive: checking
  // one clears the other.
  Option_Yes = new QRadioButton(Frame1);
  Option_Yes->setObjectName(QStringLiteral("Option_Yes"));
  Option_No = new QRadioButton(Frame1);
  Option_No->setObjectName(QStringLiteral("Option_No"));
  Label_Help = new QLabel(this);
  Label_Help->setObjectName(QStringLiteral("Label_Help"));
  Label_Help->setWordWrap(true);
  OKButton = new QPushButton(this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);

  auto* options = new QVBoxLayout(Frame1);
  options->addWidget(Option_Yes);
  options->addWidget(Option_No);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(OKButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label_Ques);
  layout->addWidget(Frame1);
  layout->addWidget(Label_Help);
  layout->addLayout(buttons);
  resize(420, 240);

  connect(Option_Yes, &QRadioButton::clicked, this, [this] { Option_Yes_Click(); });
  connect(Option_No, &QRadioButton::clicked, this, [this] { Option_No_Click(); });
  connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
  // Must come last, since it writes to the controls made above.
  Form_Load();
}

FAutoRefreshOpt::~FAutoRefreshOpt() = default;

void FAutoRefreshOpt::Form_Load() {
  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  } catch (const qx::com::ComError&) {
    // The default fonts stay.
  }
  // Each text is guarded by itself, so a string that cannot be loaded leaves one control without
  // its text and the others are still filled.
  qx::com::ignoreComError([this] { setWindowTitle(ProductTitle() + LocalString(kStringCaption)); });
  qx::com::ignoreComError([this] { Label_Ques->setText(LocalString(kStringQuestion)); });
  qx::com::ignoreComError([this] { Frame1->setTitle(LocalString(kStringFrame)); });
  qx::com::ignoreComError([this] { Option_Yes->setText(LocalString(kStringYes)); });
  qx::com::ignoreComError([this] { Option_No->setText(LocalString(kStringNo)); });
  qx::com::ignoreComError([this] { Label_Help->setText(LocalString(kStringHelp)); });
  qx::com::ignoreComError([this] { OKButton->setText(LocalString(kStringOK)); });
  // Set by hand because setChecked does not emit clicked, so Option_Yes_Click does not run for the
  // initial choice.
  m_autoRefresh = true;
  Option_Yes->setChecked(true);
}

void FAutoRefreshOpt::Option_Yes_Click() { m_autoRefresh = Option_Yes->isChecked(); }

// A click on "no" leaves this option checked, so the negation stores false.
void FAutoRefreshOpt::Option_No_Click() { m_autoRefresh = !Option_No->isChecked(); }

// Has nothing to save. Closing the dialog with Escape likewise leaves the last picked answer in
// place, so the caller cannot tell the two apart by AutoRefresh.
void FAutoRefreshOpt::OKButton_Click() { accept(); }

}  // namespace qx::main
