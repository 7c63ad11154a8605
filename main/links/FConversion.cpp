#include "main/links/FConversion.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/links/LibNet.h"

#include "platform/com/ComError.h"
#include "platform/com/Dispatch.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WindowHandles.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace qx::main {

namespace {

constexpr qint32 kCancellingCaption = 566;
constexpr qint32 kCancelledMessage = 567;
constexpr qint32 kRunningCaption = 568;
constexpr qint32 kDoneCaption = 569;
constexpr qint32 kStepRunning = 577;
constexpr qint32 kStepFailedMessage = 578;
constexpr qint32 kStepSucceeded = 579;
constexpr qint32 kStepFailed = 580;
constexpr int kStartDelayMs = 500;
constexpr qint32 kConversionDone = 2;

const FConversion::Kind* libNetKind() {
  static const FConversion::Kind kind{7, 581, {570, 571, 572, 573, 574, 575, 576}, &RunLibNetConversionStep,
                                      &LibNetCalls::QXADOIO_SetEncyLibnetStatus};
  return &kind;
}

const FConversion::Kind* oraEntityXmlKind() {
  static const FConversion::Kind kind{4, 816, {817, 571, 574, 575, 0, 0, 0}, &RunOraEntityXmlConversionStep,
                                      &LibNetCalls::QXADOIO_SetOraEntityXMLStatus};
  return &kind;
}

void pumpOnce() { QCoreApplication::processEvents(); }

}  // namespace

// The dialog's window: its close requests go to the dialog.
class ConversionWindow : public QWidget {
 public:
  explicit ConversionWindow(FConversion& owner) : QWidget(nullptr, Qt::Dialog), m_owner(&owner) {
    setProperty(qx::ui::kWindowClassProperty, QStringLiteral("FConversion"));
  }
  // A window destroyed without a close still gives the dialog its result.
  ~ConversionWindow() override {
    if (m_owner) m_owner->finish();
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (m_owner && !m_owner->queryUnload()) {
      event->ignore();
      return;
    }
    if (m_owner) m_owner->finish();
    event->accept();
  }

 private:
  QPointer<FConversion> m_owner;
};

FConversion::FConversion(const Kind& kind) : m_kind(kind) {}

FConversion::~FConversion() {
  if (m_window) m_window->deleteLater();
}

FLibNetConversion::FLibNetConversion() : FConversion(*libNetKind()) {}

FOraEntityXmlConversion::FOraEntityXmlConversion() : FConversion(*oraEntityXmlKind()) {}

void InstallConversionDialogs() {
  setConversionDialogMaker([](ConversionKind kind) -> std::shared_ptr<ConversionDialog> {
    qx::com::Ptr<FConversion> dialog;
    if (kind == ConversionKind::OracleEntityXml) dialog = qx::com::makePtr<FOraEntityXmlConversion>();
    else dialog = qx::com::makePtr<FLibNetConversion>();
    // The dialog lives as long as one of the Encyclopedia's holds it.
    FConversion* held = dialog.get();
    return std::shared_ptr<ConversionDialog>(held, [dialog](ConversionDialog*) mutable { dialog.reset(); });
  });
}

QLabel* FConversion::resultLabel(int row) const { return row >= 0 && row < kRows ? m_lblResults[row] : nullptr; }
QLabel* FConversion::taskLabel(int row) const { return row >= 0 && row < kRows ? m_lblTasks[row] : nullptr; }

qint32 FConversion::hWnd() { return m_window ? qx::ui::handleOf(m_window) : 0; }

bool FConversion::Visible() { return m_window && m_window->isVisible(); }

void FConversion::Show(qint32) {
  if (!m_window) load();
  m_window->show();
}

void FConversion::Hide() {
  if (m_window) m_window->hide();
}

void FConversion::put_Status(const QString& text) {
  if (m_window) m_lblResults[m_kind.steps - 1]->setText(text);
  pumpOnce();
}

void FConversion::load() {
  auto* window = new ConversionWindow(*this);
  m_window = window;
  window->setFixedSize(qx::ui::pixelsX(6330), qx::ui::pixelsY(2505));
  for (int row = 0; row < kRows; ++row) {
    m_lblResults[row] = new QLabel(window);
    m_lblResults[row]->setObjectName(QStringLiteral("lblResults%1").arg(row));
    qx::ui::setTwipsGeometry(m_lblResults[row], 120, 120 + 240 * row, 1450, 255);
    m_lblTasks[row] = new QLabel(window);
    m_lblTasks[row]->setObjectName(QStringLiteral("lblTasks%1").arg(row));
    qx::ui::setTwipsGeometry(m_lblTasks[row], 1680, 120 + 240 * row, 4575, 255);
  }
  m_btnClose = new QPushButton(QStringLiteral("Close"), window);
  m_btnClose->setObjectName(QStringLiteral("btnClose"));
  qx::ui::setTwipsGeometry(m_btnClose, 5050, 2040, 1095, 350);
  QObject::connect(m_btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
  m_timer = new qx::ui::Timer(this);
  m_timer->setInterval(kStartDelayMs);
  QObject::connect(m_timer, &qx::ui::Timer::timeout, this, [this] { tick(); });

  try {
    qx::com::call(QXUtilitiesObject(), "QXFormLanguageSetUp",
                  {qx::com::toVariant(qx::com::ObjectRef(static_cast<QObject*>(window)))});
  } catch (const qx::com::ComError&) {
    // The localised font is a nicety; the dialog works without it.
  }
  for (QLabel* label : m_lblResults) label->clear();
  window->setWindowTitle(LocalString(m_kind.captionText));
  for (int row = 0; row < kRows; ++row)
    m_lblTasks[row]->setText(m_kind.taskTexts[row] ? LocalString(m_kind.taskTexts[row]) : QString());
  m_timer->start();
}

void FConversion::tick() {
  m_timer->stop();
  // The opener may have gone and the dialog with it in the middle of the run.
  const qx::com::Ptr<FConversion> self(this);
  m_btnClose->setText(LocalString(kRunningCaption));
  qx::ui::setScreenMousePointer(qx::ui::vbHourglass);
  bCancel = false;
  state().gHoldBackUI = true;
  run();
  state().gHoldBackUI = false;
  qx::ui::setScreenMousePointer(qx::ui::vbDefault);
  if (bCancel) btnClose_Click();
  if (m_btnClose) m_btnClose->setText(LocalString(kDoneCaption));
}

void FConversion::run() {
  if (!m_window) return;
  LibNetCalls& calls = libNetCalls();
  m_running = true;
  m_succeeded = true;
  qint32 reset = kResetConversionStep;
  for (int row = 0; row < m_kind.steps; ++row) {
    qint32 step = row + 1;
    m_lblResults[row]->setText(LocalString(kStepRunning));
    pumpOnce();
    if (!m_kind.step(step, *this)) {
      m_lblResults[row]->setText(LocalString(kStepFailed));
      m_kind.step(reset, *this);
      strMessage = m_lblTasks[row]->text() + LocalString(kStepFailedMessage);
      m_succeeded = false;
      break;
    }
    m_lblResults[row]->setText(LocalString(kStepSucceeded));
    pumpOnce();
    // Once the last step has done its work the conversion is complete: a cancel that comes
    // later stops nothing.
    if (bCancel && step < m_kind.steps) {
      m_kind.step(reset, *this);
      m_succeeded = false;
      break;
    }
    pumpOnce();
  }
  m_running = false;
  if (m_succeeded) {
    // Converted: the repository says so now, whenever the dialog is closed.
    strMessage.clear();
    (calls.*m_kind.writeState)(calls.QXDBIO_GetControlBlock(), kConversionDone);
  }
}

void FConversion::requestCancel() {
  bCancel = true;
  m_btnClose->setEnabled(false);
  m_btnClose->setText(LocalString(kCancellingCaption));
  strMessage = LocalString(kCancelledMessage);
}

bool FConversion::queryUnload() {
  if (!m_running) return true;
  requestCancel();
  return false;
}

void FConversion::btnClose_Click() {
  if (m_running) {
    requestCancel();
  } else {
    state().gHoldBackUI = false;
    finish();
    Hide();
  }
  qx::ui::setScreenMousePointer(qx::ui::vbDefault);
}

void FConversion::finish() {
  if (m_finished) return;
  m_finished = true;
  if (m_timer) m_timer->stop();
  lResult = m_succeeded ? 1 : -1;
}

}  // namespace qx::main
