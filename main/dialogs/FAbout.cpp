/*
 * Builds the box's widgets with empty captions and fills them when the window is activated.
 * event() catches the activation and runs Form_Activate, which first puts in the localised
 * strings, then replaces several of them with the engine's texts and assembles the details page.
 * The details pass through setSessionText, so the stored text and the text box change together. A
 * ComError during the fill ends it early and is logged. The system-information button works apart
 * from this: it finds its tool through GetKeyValue and starts it.
 */
#include "main/dialogs/FAbout.h"
#include "main/infrastructure/ApplicationCalls.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/MessageBoxes.h"
#include "main/infrastructure/ProgramState.h"
#include "main/dialogs/ProductImages.h"
#include "main/infrastructure/SystemResources.h"
#include "main/infrastructure/TextHelpers.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <map>

namespace qx::main {
namespace {

using qx::com::byRef;
using qx::com::call;

const QString kCrLf = QStringLiteral("\r\n");

// An information text of the services engine, cut at its first NUL.
QString infoText(qint32 kind) {
  // The variant starts out holding a string because the engine writes its answer into it through
  // byRef; if nothing is written, the result is an empty text, which Form_Activate handles kind by
  // kind.
  QVariant text = QString();
  call(state().gServicesEngine, "GetEngineString", {kind, byRef(text), 1024});
  return TrimAtNull(text.toString());
}

// Asks the engine for a yes/no member by name. Just the value 1 counts as yes; the starting 0, or
// any other number, reads as no.
bool imfFlag(const char* member) {
  QVariant value = 0;
  call(state().gImfEngine, member, {byRef(value)});
  return value.toInt() == 1;
}

QLabel* label(const char* name, QWidget* parent, bool wrap = false) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setTextFormat(Qt::PlainText);  // the engine's texts, shown as they are
  l->setWordWrap(wrap);
  return l;
}

QTextEdit* richText(const char* name, QWidget* parent) {
  auto* box = new QTextEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  return box;
}

// Shows a CR LF text in a text box.
void showText(QTextEdit* box, const QString& text) { box->setPlainText(QString(text).replace(kCrLf, QStringLiteral("\n"))); }

// Restores the mouse pointer when the activation ends, however it ends.
struct BusyPointer {
  // Qt keeps override cursors on a stack, so this push needs exactly one matching restore, which
  // the destructor gives even when an exception leaves the scope.
  BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

QString AboutResourceLine(qint32 graphicsObjects, qint32 userObjects, qint32 freeGraphics, qint32 freeUser,
                          qint32 freeSystem) {
  // With 120 graphics and 80 user objects the line is string 222, "120", string 223, "80". With 0
  // graphics objects and free values 70, 60 and 50 it is string 224, "70", string 225, "60",
  // string 226, "50%".
  if (graphicsObjects >= 1)
    return LocalString(222) + QString::number(graphicsObjects) + LocalString(223) + QString::number(userObjects);
  return LocalString(224) + QString::number(freeGraphics) + LocalString(225) + QString::number(freeUser) +
         LocalString(226) + QString::number(freeSystem) + QStringLiteral("%");
}

FAbout::FAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FAbout"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  picIcon = label("picIcon", this);
  picIcon->setPixmap(ProductPicture(64));
  picIcon->setFixedSize(64, 64);
  lblTitle = label("lblTitle", this);
  QFont titleFont = lblTitle->font();
  titleFont.setPointSize(titleFont.pointSize() + 4);
  titleFont.setBold(true);
  lblTitle->setFont(titleFont);
  lblVersion = label("lblVersion", this);
  lblDescription = label("lblDescription", this, true);
  lblDisclaimer = label("lblDisclaimer", this, true);

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  auto* details = new QWidget(SSTab1);
  lblSessionDetails = label("lblSessionDetails", details);
  rtxtSession = richText("rtxtSession", details);
  auto* detailsLayout = new QVBoxLayout(details);
  detailsLayout->addWidget(lblSessionDetails);
  detailsLayout->addWidget(rtxtSession);
  auto* credits = new QWidget(SSTab1);
  rtxtCredits = richText("rtxtCredits", credits);
  auto* creditsLayout = new QVBoxLayout(credits);
  creditsLayout->addWidget(rtxtCredits);
  // The order of the two pages matters: FAbout_ConfigureForLocalisation titles them by index, and
  // Form_Activate selects index 0 for the details.
  SSTab1->addTab(details, QString());
  SSTab1->addTab(credits, QString());

  cmdOK = new QPushButton(this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setDefault(true);
  cmdSysInfo = new QPushButton(this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  // Without this the button would become the default while it has the focus, and Enter would start
  // the tool instead of closing the box.
  cmdSysInfo->setAutoDefault(false);

  auto* heading = new QVBoxLayout;
  heading->addWidget(lblTitle);
  heading->addWidget(lblVersion);
  heading->addWidget(lblDescription);
  auto* top = new QHBoxLayout;
  top->addWidget(picIcon, 0, Qt::AlignTop);
  top->addLayout(heading, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(lblDisclaimer, 1);
  auto* buttonColumn = new QVBoxLayout;
  buttonColumn->addWidget(cmdOK);
  buttonColumn->addWidget(cmdSysInfo);
  buttonColumn->addStretch(1);
  buttons->addLayout(buttonColumn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(SSTab1, 1);
  layout->addLayout(buttons);
  resize(520, 420);

  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, [this] { StartSysInfo(); });
}

FAbout::~FAbout() = default;

// Sets the fixed captions. The title, version, description and disclaimer set here are
// provisional: Form_Activate overwrites them later, so they stay on view when an engine call fails
// before that point.
void FAbout::FAbout_ConfigureForLocalisation() {
  SSTab1->setTabText(0, LocalString(211));
  SSTab1->setTabText(1, LocalString(608));
  lblSessionDetails->setText(LocalString(212));
  cmdOK->setText(LocalString(45613));
  cmdSysInfo->setText(LocalString(215));
  lblDescription->setText(LocalString(217));
  lblTitle->setText(LocalString(218));
  lblVersion->setText(LocalString(219));
  lblDisclaimer->setText(LocalString(220));
}

// The base class handles the event first, and its answer is returned whatever the fill does. The
// ComError is caught here because exceptions must not pass through Qt's event dispatch.
bool FAbout::event(QEvent* e) {
  const bool handled = QDialog::event(e);
  if (e->type() == QEvent::WindowActivate) {
    try {
      Form_Activate();
    } catch (const qx::com::ComError& error) {
      // The box keeps what it filled so far.
      WriteLog(QStringLiteral("About box: ") + QString::fromUtf8(error.what()));
    }
  }
  return handled;
}

// Keeps the CR LF text in m_sessionText while the box gets plain line feeds. Later additions start
// from m_sessionText, not from the box, so the line breaks stay uniform.
void FAbout::setSessionText(const QString& text) {
  m_sessionText = text;
  showText(rtxtSession, text);
}

void FAbout::Form_Activate() {
  BusyPointer busy;
  call(QXUtilitiesObject(), "QXFormLanguageSetUp", {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(this)))});
  FAbout_ConfigureForLocalisation();
  // Lets pending paint events through, so that the localised captions can appear before the engine
  // is asked for its texts.
  QCoreApplication::processEvents();

  std::map<qint32, QString> info;
  // All the texts are fetched before the first is shown. If one call throws, none of them reaches
  // the box and the localised captions remain.
  for (qint32 kind : {8, 9, 1, 3, 4, 5, 6, 7, 10}) info[kind] = infoText(kind);

  setWindowTitle(FormatLocalString(LocalString(118), {info[9]}));
  lblTitle->setText(info[8]);
  lblVersion->setText(info[1]);

  // Worked out by itself because it is used twice: it counts towards the Asian versions below and
  // also sets the size of the disclaimer's font.
  const bool chinese = imfFlag("QXIsOldChineseVersion") || imfFlag("QXIsNewChineseVersion");
  const bool asian = imfFlag("QXIsJapaneseVersion") || imfFlag("QXIsKoreanVersion") || chinese;
  const QString legalSign = asian ? QStringLiteral("(c)") : QString(QChar(0xA9));
  lblDescription->setText(legalSign + LocalString(221) + LocalString(119));
  lblDisclaimer->setText(LocalString(120));
  QFont disclaimerFont = lblDisclaimer->font();
  // The size follows the Chinese flag alone: a Japanese version gets "(c)" in the legal line but
  // still the 7 point disclaimer.
  disclaimerFont.setPointSize(chinese ? 10 : 7);
  lblDisclaimer->setFont(disclaimerFont);

  // Kinds 4 and 6 follow a caption in the details, so an empty one gets string 125 rather than
  // leaving the caption bare. Kinds 7, 5 and 10 have no caption and are left out when empty.
  for (qint32 kind : {4, 6})
    if (info[kind].isEmpty()) info[kind] = LocalString(125);

  // The arguments follow AboutResourceLine's parameters, not numeric order: the free graphics,
  // user and system values come from indexes 1, 2 and 0.
  const QString resources = AboutResourceLine(GetGuiResourceCount(0), GetGuiResourceCount(1), GetFreeSystemResources(1),
                                              GetFreeSystemResources(2), GetFreeSystemResources(0));
  QString details = LocalString(126) + info[4] + kCrLf + LocalString(227) + info[6] + kCrLf + info[3] + kCrLf;
  for (qint32 kind : {7, 5, 10})
    if (!info[kind].isEmpty()) details += info[kind] + kCrLf;
  details += resources + kCrLf;
  setSessionText(details);

  m_creditsText = LocalString(56303) + kCrLf + LocalString(56304);
  showText(rtxtCredits, m_creditsText);

  // The details are already on view at this point, so a failure here costs no more than the counts
  // not yet added and the selection of the page.
  try {
    for (auto [item, textId] : {std::pair{1, 138}, {2, 139}}) {
      QVariant count = 0;
      // An answer other than 0 means no count was obtained, and that line is skipped. Otherwise
      // the line is appended to the stored text and the whole page is shown again.
      if (applicationCalls().GetInternalData(item, count) == 0)
        setSessionText(m_sessionText + LocalString(textId) + count.toString() + kCrLf);
    }
  } catch (const qx::com::ComError&) {
    return;  // the details page is then not selected
  }
  // As this runs on each activation, a user who was reading the credits comes back to the details
  // page after switching windows.
  SSTab1->setCurrentIndex(0);
}

bool FAbout::GetKeyValue(qx::win::HKEY root, const QString& keyPath, const QString& valueName, QString& value) {
  using namespace qx::win;
  HKEY key = 0;
  // Opened for reading: an ordinary user may read the machine's keys but not write them.
  if (RegOpenKeyEx(root, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    value.clear();
    return false;
  }
  DWORD type = REG_NONE;
  QByteArray data;
  // A value of 1024 bytes is still accepted; one of 1025 counts as unreadable. The outcome is kept
  // in a flag so that the key is closed on both paths before the result is judged.
  const bool read = RegQueryValueEx(key, valueName, &type, &data) == ERROR_SUCCESS && data.size() <= 1024;
  RegCloseKey(key);
  if (!read) {
    value.clear();
    return false;
  }
  if (type == REG_SZ || type == REG_EXPAND_SZ)
    value = regStringFromData(data);
  else if (type == REG_DWORD)
    value = QString::number(regDwordFromData(data));
  return true;
}

void FAbout::StartSysInfo() {
  using qx::win::HKEY_LOCAL_MACHINE;
  QString path;
  // The first registry value is taken as the full path of the tool. If it cannot be read, the
  // second value is taken as a folder, the program name is appended, and the result counts only if
  // it is an existing file.
  bool found = GetKeyValue(HKEY_LOCAL_MACHINE, LocalString(55886), LocalString(55887), path);
  if (!found) {
    QString folder;
    if (GetKeyValue(HKEY_LOCAL_MACHINE, LocalString(55884), LocalString(55885), folder)) {
      const QString tool = qx::win::resolveProgram(folder + QStringLiteral("/MSINFO32.EXE"));
      if (QFileInfo(tool).isFile()) {
        path = tool;
        found = true;
      }
    }
  }
  // The quotes keep a path with spaces together as one program name. When no path was found the
  // start is not attempted, and a failed start leads to the same message.
  if (!found || !qx::win::startCommandLine(QLatin1Char('"') + path + QLatin1Char('"')))
    ShowMessage(LocalString(127), 64);
}

void ShowAboutBox(QWidget* owner) {
  // A new box is made for each call and lives on the stack, so it is destroyed when the modal
  // display returns.
  FAbout box(owner);
  qx::ui::showModal(&box, owner);
}

}  // namespace qx::main
