#include "testsupport/ChildCase.h"

#include <QCoreApplication>

#include <cstdio>

namespace qx::test {

ChildCase::ChildCase(const QString& testCase, const QProcessEnvironment& environment) {
  process_.setProcessEnvironment(environment);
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
    const qsizetype end = out_.indexOf('\n');
    if (end >= 0) {
      const QByteArray line = out_.left(end);
      out_.remove(0, end + 1);
      if (line.startsWith(word)) return line;
      continue;
    }
    const bool more = process_.state() == QProcess::Running && process_.waitForReadyRead(60000);
    out_ += process_.readAllStandardOutput();
    if (!more && !out_.contains('\n')) return QByteArray();
  }
}

int ChildCase::finish() {
  process_.closeWriteChannel();
  if (!process_.waitForFinished(300000)) return -1;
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
  std::fflush(stdout);
}

}  // namespace qx::test
