// An X server and a window manager of a test's own, for the tests that need a real window
// system (keys as the server gives them, frames a window manager draws): Xvfb on a display number
// it picks itself, and openbox on it. Header only; Qt Core.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

namespace qx::test {

// An outside program that is ended when the test is.
struct OutsideProgram {
  QProcess process;
  ~OutsideProgram() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(3000);
  }
};

// Polls until `ready` or `ms` of real time have passed: outside programs may take many seconds
// to come up on a machine busy with other tests.
inline bool waitFor(const std::function<bool()>& ready, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!clock.hasExpired(ms)) {
    if (ready()) return true;
    QThread::msleep(50);
  }
  return ready();
}

// Starts Xvfb with a screen of `screen` ("1280x900x24") and returns the environment whose
// DISPLAY names it once the server answers, or empty with `why` set. The server picks a display
// number no other server holds and says which: a number chosen here from the lock files could be
// taken by another server starting at the same moment (or be held by one of a container beside
// this one that listens on the same abstract socket), and the test would talk to that server.
inline QProcessEnvironment startVirtualDisplay(OutsideProgram& server, const QString& xvfb, const QString& xprop,
                                               const QString& screen, QString* why) {
  server.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  server.process.start(xvfb, {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
  if (!server.process.waitForStarted(5000)) {
    *why = QStringLiteral("Xvfb does not start");
    return {};
  }
  QByteArray number;
  waitFor(
      [&] {
        server.process.waitForReadyRead(100);
        number += server.process.readAllStandardOutput();
        return number.contains('\n');
      },
      30000);
  if (!number.contains('\n')) {
    *why = QStringLiteral("Xvfb did not say its display");
    return {};
  }
  const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  const auto serverUp = [&] {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(xprop, {"-root", "-len", "1", "_XKB_RULES_NAMES"});
    return p.waitForFinished(2000) && p.exitCode() == 0;
  };
  if (!waitFor(serverUp, 30000)) {
    *why = QStringLiteral("Xvfb on %1 does not answer").arg(display);
    return {};
  }
  return env;
}

// Starts openbox on the display of `env` and waits until it manages it; false with `why` (what
// openbox said) when it does not.
inline bool startWindowManager(OutsideProgram& manager, const QString& openbox, const QString& xprop,
                               const QProcessEnvironment& env, QString* why) {
  manager.process.setProcessEnvironment(env);
  manager.process.setProcessChannelMode(QProcess::MergedChannels);
  manager.process.start(openbox, {"--sm-disable"});
  if (!manager.process.waitForStarted(5000)) {
    *why = QStringLiteral("openbox does not start");
    return false;
  }
  const auto managed = [&] {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(xprop, {"-root", "_NET_SUPPORTING_WM_CHECK"});
    return p.waitForFinished(2000) && p.readAllStandardOutput().contains("window id");
  };
  if (waitFor(managed, 60000)) return true;
  *why = QStringLiteral("openbox does not manage the display; openbox %1, its output: %2")
             .arg(manager.process.state() == QProcess::NotRunning ? QStringLiteral("has ended") : QStringLiteral("is running"),
                  QString::fromLocal8Bit(manager.process.readAll()));
  return false;
}

}  // namespace qx::test
