#include "main/startup/CloseSignals.h"

#include "main/infrastructure/Logging.h"
#include "main/infrastructure/ProgramState.h"
#include "main/startup/EndMain.h"
#include "main/macros/MacroInterrupts.h"
#include "main/objectmodel/AutomationServer.h"

#include "platform/com/ComError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qx::main {
namespace {

int gSignalPipe[2] = {-1, -1};

void onCloseSignal(int signal) {
  const int saved = errno;
  const char byte = char(signal);
  [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
  errno = saved;
}

// Cancels the dialogs that wait for the user, as the user would.
void cancelModalDialogs() {
  for (int i = 0; i < 32; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) break;
    if (auto* dialog = qobject_cast<QDialog*>(modal))
      dialog->reject();
    else
      modal->close();
    if (QApplication::activeModalWidget() == modal) break;  // it would not go
  }
}

// A running macro is ended before the close (its own loop runs the events that bring the
// request, and the close would release what it uses): the close follows once it has returned,
// or after this long at the latest (a macro held in a call that does not come back).
constexpr int kMacroEndGraceMs = 2000;

// Unloads the main window; a close that did not happen (the window refused) waits on clients
// as before.
void closeNow() {
  try {
    UnloadMainForm();
  } catch (const qx::com::ComError& e) {
    WriteLogLine(QStringLiteral("The close requested by signal failed: %1 - %2").arg(e.number()).arg(e.description()));
  }
  if (!state().processEnding) LiftClientWaitLimit();
}

void closeWhenMacrosHaveEnded() {
  static QTimer* waiter = nullptr;
  static QDeadlineTimer grace;
  grace.setRemainingTime(kMacroEndGraceMs);
  if (waiter) {
    waiter->start();
    return;
  }
  waiter = new QTimer(QCoreApplication::instance());
  waiter->setInterval(20);
  QObject::connect(waiter, &QTimer::timeout, waiter, [] {
    if (!state().processEnding && macros::AnyMacroRunning() && !grace.hasExpired()) return;
    waiter->stop();
    if (state().processEnding) return;
    if (macros::AnyMacroRunning()) WriteLog(QStringLiteral("A macro did not end: the program closes regardless"));
    closeNow();
  });
  waiter->start();
}

}  // namespace

void CloseRequested(int signal) {
  ProgramState& s = state();
  if (s.processEnding) return;
  try {
    WriteLog(QStringLiteral("Close requested by signal %1").arg(signal));
    // A dialog waiting for the user would hold the close back (during start-up, the whole
    // start, which may show more of them before it ends): they are cancelled until the end.
    cancelModalDialogs();
    static QTimer* canceller = nullptr;
    if (!canceller) {
      canceller = new QTimer(QCoreApplication::instance());
      QObject::connect(canceller, &QTimer::timeout, canceller, [] { cancelModalDialogs(); });
      canceller->start(100);
    }
    LimitClientWaitsForClose();
    if (macros::AnyMacroRunning()) {
      WriteLog(QStringLiteral("A macro runs: it is ended before the close"));
      macros::EndRunningMacros();
      closeWhenMacrosHaveEnded();
      return;
    }
    closeNow();
  } catch (const qx::com::ComError& e) {
    WriteLogLine(QStringLiteral("The close requested by signal %1 failed: %2 - %3").arg(signal).arg(e.number()).arg(e.description()));
  }
}

namespace {

// The signals that arrived, as one close.
void takeSignals() {
  char bytes[16];
  const ssize_t n = ::read(gSignalPipe[0], bytes, sizeof bytes);
  if (n > 0) CloseRequested(int(bytes[0]));
}

}  // namespace

void TakePendingCloseSignals() {
  if (gSignalPipe[0] >= 0) takeSignals();
}

void InstallCloseSignals() {
  if (gSignalPipe[0] >= 0 || !QCoreApplication::instance()) return;
  if (::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  // One close for however many signals arrived together.
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { takeSignals(); });
  struct sigaction action {};
  action.sa_handler = onCloseSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

}  // namespace qx::main
