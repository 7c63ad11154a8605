/*
 * Runs one test case in a second process of the same program and talks to it in lines over its
 * standard input and output. The parent's answer collects output in out_ and picks lines by their
 * first word, while receive and reply are the child's ends of the two pipes. Only answer and
 * finish keep the parent's event loop running as they wait.
 */
#include "testsupport/ChildCase.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>

namespace qx::test {
namespace {

// Waits in short steps, running the caller's event loop between them, so that servers of the
// test itself (one the child speaks to) keep answering meanwhile; true once `done` holds.
template <class Done>
bool waitServing(int ms, Done done) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace

ChildCase::ChildCase(const QString& testCase, const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
  // Keeps error output out of the lines that answer searches.
  process_.setProcessChannelMode(QProcess::SeparateChannels);
  process_.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=") + testCase, QStringLiteral("--gtest_also_run_disabled_tests")});
  started_ = process_.waitForStarted();
}

ChildCase::~ChildCase() {
  if (process_.state() == QProcess::NotRunning) return;
  process_.kill();
  process_.waitForFinished();
}

bool ChildCase::send(const QByteArray& line) {
  if (process_.write(line + '\n') < 0) return false;
  return process_.waitForBytesWritten(60000);
}

QByteArray ChildCase::answer(const QByteArray& word) {
  for (;;) {
    // With "log\ndone 1\n" in out_, answer("done") drops "log", returns "done 1" and leaves out_
    // empty.
    const qsizetype end = out_.indexOf('\n');
    if (end >= 0) {
      const QByteArray line = out_.left(end);
      out_.remove(0, end + 1);
      if (line.startsWith(word)) return line;
      continue;
    }
    const bool more = waitServing(60000, [&] {
      return process_.bytesAvailable() > 0 || process_.state() != QProcess::Running || process_.waitForReadyRead(20);
    }) && process_.bytesAvailable() > 0;
    out_ += process_.readAllStandardOutput();
    // An ended child can leave several whole lines, so the loop gives up only when no line end
    // remains.
    if (!more && !out_.contains('\n')) return QByteArray();
  }
}

int ChildCase::finish() {
  // The end of input makes receive return false, which ends the child's loop.
  process_.closeWriteChannel();
  // After a time-out the child still runs until the destructor kills it.
  if (!waitServing(300000, [&] { return process_.state() == QProcess::NotRunning || process_.waitForFinished(20); }))
    return -1;
  return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

QByteArray ChildCase::errors() { return process_.readAllStandardError(); }

bool ChildCase::receive(QByteArray* line) {
  char buffer[4096];
  if (!std::fgets(buffer, sizeof buffer, stdin)) return false;
  *line = QByteArray(buffer).chopped(QByteArray(buffer).endsWith('\n') ? 1 : 0);
  return true;
}

void ChildCase::reply(const QByteArray& line) {
  std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  // Output to a pipe is block-buffered, so without the flush the parent could wait for a line
  // still held here.
  std::fflush(stdout);
}

}  // namespace qx::test
