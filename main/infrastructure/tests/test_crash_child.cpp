// A real crash: a child process installs the safety net and crashes on purpose. Its handler
// must write the report and the rolling log with what a user needs, start the crash report
// process with both files, and end the child with the signal.
#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

#include <spawn.h>
#include <sys/wait.h>
#include QX_BUILD_PATHS  // paths of this build (generated, see qx_build_paths)

extern char** environ;

using namespace qx::main;
using namespace qx::main::test;

namespace {

// Runs the child in the test's environment; its wait status.
int runChild(const char* mode, const QString& recordPath) {
  qputenv("QX_CRASH_RECORD", QFile::encodeName(recordPath));
  const QByteArray program = QX_CRASH_CHILD;
  char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(mode), nullptr};
  pid_t pid = 0;
  if (::posix_spawn(&pid, program.constData(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return status;
}

// The program's temporary folder, where the handler writes (no trailing separator).
QString tempFolder() {
  QString folder =
      qx::vb::CStr(qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, 259, false}));
  while (folder.endsWith(u'/')) folder.chop(1);
  return folder;
}

}  // namespace

using CrashChild = MainTest;

TEST_F(CrashChild, ACrashLeavesTheReportAndTheRollingLogAndEndsWithTheSignal) {
  const struct {
    const char* mode;
    int signal;
    const char* faultLines;  // the code, flags and parameter lines of the header block
    bool logged;             // the child traced lines before it crashed
  } cases[] = {
      {"segv", SIGSEGV,
       "Code: -1073741819, Access violation\r\nFlags: 0, continuable\r\nParameter: write at address 0\r\n", true},
      {"abort", SIGABRT, "Code: 6, Unknown (&H00000006)\r\nFlags: 1, non-continuable\r\n\r\n", true},
      // An empty rolling log gives no file: the crash report process gets no "--rolling-log".
      {"segv-unlogged", SIGSEGV,
       "Code: -1073741819, Access violation\r\nFlags: 0, continuable\r\nParameter: write at address 0\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const QFileInfo& old : QDir(tempFolder()).entryInfoList({"QX*.tmp"}, QDir::Files)) QFile::remove(old.filePath());
    const QString recordPath = qx::test::testRoot() + QStringLiteral("/record-") + c.mode;

    const int status = runChild(c.mode, recordPath);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);

    // The crash report process was started with the two files.
    QStringList args = readFile(recordPath).split(u'\n');
    args.removeLast();
    ASSERT_EQ(args.size(), c.logged ? 5 : 3) << args.join(u' ').toStdString();
    EXPECT_EQ(args[0], QString::fromUtf8(QX_CRASH_CHILD));
    EXPECT_EQ(args[1], "--crash-report");
    const QString report = args[2];
    EXPECT_EQ(QFileInfo(report).absolutePath(), tempFolder());
    EXPECT_TRUE(QRegularExpression("^QXR[0-9A-F]{1,4}\\.tmp$").match(QFileInfo(report).fileName()).hasMatch());
    const QString rollingLog = args.value(4);
    if (c.logged) {
      EXPECT_EQ(args[3], "--rolling-log");
      EXPECT_TRUE(QRegularExpression("^QXL[0-9A-F]{1,4}\\.tmp$").match(QFileInfo(rollingLog).fileName()).hasMatch());
    }

    const QString text = readFile(report);
    const QRegularExpression header(
        "^Exception record\r\n================\r\nAddress: -?[0-9]+\r\n" +
        QRegularExpression::escape(QString::fromLatin1(c.faultLines)) +
        "Processor context\r\n============\r\n");
    EXPECT_TRUE(header.match(text).hasMatch()) << text.left(400).toStdString();
    for (const char* reg : {"\r\nSt0: ", "\r\nRsp: ", "\r\nRip: ", "\r\nSseControlStatus: "})
      EXPECT_TRUE(text.contains(QLatin1String(reg))) << reg;
    // The stack follows the registers; the child's own frames are named.
    EXPECT_TRUE(text.contains(QStringLiteral("qxmain_crash_child"))) << text.toStdString();

    if (c.logged) {
      EXPECT_EQ(readFile(rollingLog),
                QStringLiteral("first line\r\nzweite Zeile \u00e4\u00f6\u00fc\r\nthird line\r\n"));
    }
  }
}

// A fault on a stack that cannot be walked: the backtrace faults again inside the handler, which
// goes on with what it wrote. The rolling log is written before the backtrace, so it is kept.
TEST_F(CrashChild, AFaultWhileTheStackIsWalkedKeepsTheReportAndTheRollingLog) {
  for (const QFileInfo& old : QDir(tempFolder()).entryInfoList({"QX*.tmp"}, QDir::Files)) QFile::remove(old.filePath());
  const QString recordPath = qx::test::testRoot() + QStringLiteral("/record-wrecked");
  const int status = runChild("segv-wrecked-stack", recordPath);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  QStringList args = readFile(recordPath).split(u'\n');
  args.removeLast();
  ASSERT_EQ(args.size(), 5) << "the crash report process got no rolling log: " << args.join(u' ').toStdString();
  EXPECT_EQ(args[3], "--rolling-log");
  EXPECT_EQ(readFile(args[4]), QStringLiteral("first line\r\nzweite Zeile \u00e4\u00f6\u00fc\r\nthird line\r\n"));
  EXPECT_TRUE(readFile(args[2]).startsWith(QStringLiteral("Exception record\r\n"))) << readFile(args[2]).left(200).toStdString();
}
