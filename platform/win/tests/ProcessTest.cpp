// Windows command lines reaching programs as argument vectors (never a shell), waiting
// with a time-out, the desktop handler, and libraries loaded by name.
#include "platform/win/Library.h"
#include "platform/win/Process.h"
#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::win;

namespace {

QString root() { return qx::test::testRoot(); }

QStringList readDump(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {"<no dump>"};
  QStringList args;
  for (const QByteArray& a : f.readAll().split('\0')) args << QString::fromUtf8(a);
  args.removeLast();  // after the last NUL
  return args;
}

// Waits (up to 10 s) for a file that a detached program writes.
bool waitForFile(const QString& path) {
  QElapsedTimer t;
  t.start();
  while (!QFileInfo::exists(path) && t.elapsed() < 10000) QThread::msleep(20);
  QThread::msleep(50);
  return QFileInfo::exists(path);
}

// Waits (up to 10 s) until no process of that id exists any more: a program that ended but
// was never collected stays as a zombie, which still exists.
bool goneForGood(qint64 pid) {
  QElapsedTimer t;
  t.start();
  while (::kill(pid_t(pid), 0) == 0 && t.elapsed() < 10000) QThread::msleep(20);
  return ::kill(pid_t(pid), 0) != 0;
}

}  // namespace

TEST(CommandLine, SplitByTheWindowsRules) {
  const struct {
    const char* line;
    QStringList argv;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
      {"prog \"a\\\"b\"", {"prog", "a\"b"}},           // \" inside quotes: literal quote
      {"prog a\\\\\\\"b", {"prog", "a\\\"b"}},          // 3 backslashes + quote
      {"prog a\\\\\\\\\"b c\"", {"prog", "a\\\\b c"}},  // 4 backslashes + opening quote
      {"prog a\\b c:\\dir\\", {"prog", "a\\b", "c:\\dir\\"}},  // plain backslashes stay
      {"prog \"a\"\"b\"", {"prog", "a\"b"}},          // doubled quote inside quotes
      {"prog \"\" x", {"prog", "", "x"}},              // empty argument
      {"prog   a\t b  ", {"prog", "a", "b"}},
      {"prog a\"b c\"d", {"prog", "ab cd"}},           // quotes join within an argument
      {"C:\\dir\\prog\\ \"x\"", {"C:\\dir\\prog\\", "x"}},  // no escapes in the program name
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLineToArgv(c.line), c.argv) << c.line;
}

TEST(CommandLine, QuotedArgumentsReachTheChildWithoutAShell) {
  const QString out = root() + "/argv.bin";
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(out));
  QDir::setCurrent(root());
  const QString line = QStringLiteral("\"%1\" plain \"with space\" \"quote\\\"inside\" "
                                      "\"ends\\\\\" $(touch pwned) ; && * '%2' \"\"")
                           .arg(QString::fromUtf8(QXWIN_ARGVDUMP), "single");
  const ProcessOutcome r = runCommandLineAndWait(line, 10000);
  ASSERT_EQ(r.status, ProcessOutcome::Finished) << r.error.toStdString();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(readDump(out), QStringList({"plain", "with space", "quote\"inside", "ends\\",
                                        "$(touch", "pwned)", ";", "&&", "*", "'single'", ""}));
  EXPECT_FALSE(QFileInfo::exists(root() + "/pwned"));
}

TEST(CommandLine, ExitCodesTimeOutsAndMissingPrograms) {
  qputenv("QXWIN_EXIT", "3");
  // A Windows ".exe" name finds the program without the suffix.
  ProcessOutcome r = runCommandLineAndWait(QString("\"%1.exe\"").arg(QXWIN_ARGVDUMP), 0);
  EXPECT_EQ(r.status, ProcessOutcome::Finished);
  EXPECT_EQ(r.exitCode, 3);
  qunsetenv("QXWIN_EXIT");

  // On a time-out the program keeps running and finishes its work.
  const QString out = root() + "/late.bin";
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(out));
  qputenv("QXWIN_SLEEP_MS", "1500");
  QElapsedTimer t;
  t.start();
  r = runCommandLineAndWait(QString("\"%1\" late").arg(QXWIN_ARGVDUMP), 300);
  EXPECT_EQ(r.status, ProcessOutcome::TimedOut);
  EXPECT_LT(t.elapsed(), 1400);
  EXPECT_GT(r.pid, 0);
  qunsetenv("QXWIN_SLEEP_MS");
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(readDump(out), QStringList({"late"}));
  // Without an event loop running, the ended program is still collected.
  EXPECT_TRUE(goneForGood(r.pid));

  r = runCommandLineAndWait(root() + "\\no\\such\\program.exe arg", 1000);
  EXPECT_EQ(r.status, ProcessOutcome::FailedToStart);
  EXPECT_FALSE(r.error.isEmpty());
  r = runCommandLineAndWait("   ", 1000);
  EXPECT_EQ(r.status, ProcessOutcome::FailedToStart);

  // Started without waiting.
  const QString detached = root() + "/detached.bin";
  qputenv("QXWIN_ARGV_OUT", QFile::encodeName(detached));
  qint64 pid = 0;
  QString error;
  ASSERT_TRUE(startCommandLine(QString("\"%1\" \"a b\"").arg(QXWIN_ARGVDUMP), &pid, &error));
  ASSERT_TRUE(waitForFile(detached));
  EXPECT_EQ(readDump(detached), QStringList({"a b"}));
  EXPECT_FALSE(startCommandLine("/no/such/program", &pid, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(ShellExecute, OpensWithTheDesktopHandlerOrFails) {
  // A stand-in desktop handler that records its arguments.
  const QString bin = root() + "/bin";
  const QString out = root() + "/opened.bin";
  qx::test::writeTextFile(bin + "/xdg-open",
                          "#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > \"" + out.toUtf8() + ".part\" && "
                          "/bin/mv \"" + out.toUtf8() + ".part\" \"" + out.toUtf8() + "\"\n");
  QFile::setPermissions(bin + "/xdg-open", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", QFile::encodeName(bin));

  EXPECT_EQ(ShellExecute(0, "open", "https://example.com/a b?x=1;y"), SE_SUCCESS);
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(readDump(out), QStringList({"1", "https://example.com/a b?x=1;y"}));
  QFile::remove(out);

  qx::test::writeTextFile(root() + "/docs/-Report.TXT", "x");
  EXPECT_EQ(ShellExecute(0, nullptr, "-report.txt", QString(), root() + "\\DOCS"), SE_SUCCESS);
  ASSERT_TRUE(waitForFile(out));
  EXPECT_EQ(readDump(out), QStringList({"1", root() + "/docs/-Report.TXT"}));

  EXPECT_EQ(ShellExecute(0, "open", root() + "/docs/missing.txt"), SE_ERR_FNF);
  EXPECT_EQ(ShellExecute(0, "print", root() + "/docs/-Report.TXT"), SE_ERR_NOASSOC);
  qputenv("PATH", QFile::encodeName(root() + "/empty"));
  EXPECT_EQ(ShellExecute(0, "open", "mailto:someone@example.com"), SE_ERR_NOASSOC);
  qputenv("PATH", oldPath);
}

TEST(Library, LoadByNameAndResolve) {
  using Answer = int (*)();
  QString error;
  // A Windows name in the program's own folder (the tests run from the build's bin folder).
  const HMODULE bare = LoadLibrary("qxwin_testlib.DLL", &error);
  ASSERT_NE(bare, 0u) << error.toStdString();
  auto f = reinterpret_cast<Answer>(GetProcAddress(bare, "qxwin_answer"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f(), 42);
  // The decorated name of a stdcall export binds to the plain symbol.
  EXPECT_NE(GetProcAddress(bare, "_qxwin_answer@0"), nullptr);
  EXPECT_EQ(GetProcAddress(bare, "missing"), nullptr);
  EXPECT_EQ(FreeLibrary(bare), 1);
  EXPECT_EQ(FreeLibrary(bare), 0);
  EXPECT_EQ(GetProcAddress(bare, "qxwin_answer"), nullptr);

  const HMODULE byPath = LoadLibrary(QString(QXWIN_TESTLIB_DIR).replace('/', '\\') +
                                     "\\qxwin_testlib.dll");
  EXPECT_NE(byPath, 0u);
  FreeLibrary(byPath);
  EXPECT_EQ(LoadLibrary("no_such_library", &error), 0u);
  EXPECT_FALSE(error.isEmpty());
}
