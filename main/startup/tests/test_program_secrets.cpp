// The program itself, run with a planning-tool password: the password reaches no log, no
// stored setting and no file, whether it is typed on the command line or comes from standard
// input.
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/SettingsAccess.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)

using namespace qx::main;
using namespace qx::main::test;

namespace {

class MainProgramTest : public MainTest {
 protected:
  void SetUp() override {
    MainTest::SetUp();
    logFolder = qx::test::testRoot() + "/logs";
    QDir().mkpath(logFolder);
    WriteIni(MainSection(), "Log", "Y," + logFolder);
    // The program's own registration step, as scripts/run performs it.
    QProcess registration;
    registration.start(QString::fromUtf8(QX_PROGRAM), {"-regserver"});
    ASSERT_TRUE(registration.waitForFinished(60000));
    ASSERT_EQ(registration.exitCode(), 0) << registration.readAllStandardError().toStdString();
  }

  // Runs the program; returns what it wrote to its output and error streams.
  QByteArray run(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_EVENT_LOG", eventFile());
    program.setProcessEnvironment(env);
    // Without user interface: a run with its main window would stay open.
    program.start(QString::fromUtf8(QX_PROGRAM), QStringList{"-disableui"} + arguments);
    EXPECT_TRUE(program.waitForStarted(60000));
    program.write(input);
    program.closeWriteChannel();
    EXPECT_TRUE(program.waitForFinished(60000));
    return program.readAllStandardOutput() + program.readAllStandardError();
  }

  // Every file of the test's tree that holds the text.
  static QStringList filesHolding(const QByteArray& text) {
    QStringList found;
    QDirIterator it(qx::test::testRoot(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile f(it.next());
      if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text)) found << f.fileName();
    }
    return found;
  }

  static QString eventFile() { return qx::test::testRoot() + "/events.log"; }

  QString logFolder;
};

}  // namespace

TEST_F(MainProgramTest, ThePasswordStaysOutOfLogsSettingsAndFiles) {
  const QByteArray output = run({"-log", "-lsuser", "bob", "-lspassword", "Sekr3tPw", "-nomsg", "-timing"});
  const QByteArray piped = run({"-lsuser", "bob", "-lspassword", "-", "-log"}, "Pip3dPw\n");

  const QString log = readFile(eventFile());
  // The program did run its start: banner and option pass are logged, twice.
  EXPECT_EQ(log.count("Modelhall Startup"), 2) << log.toStdString();
  EXPECT_EQ(log.count("Processing the command line options"), 2);
  for (const QByteArray& secret : {QByteArray("Sekr3tPw"), QByteArray("Pip3dPw")}) {
    EXPECT_TRUE(filesHolding(secret).isEmpty()) << filesHolding(secret).join(", ").toStdString();
    EXPECT_FALSE(output.contains(secret) || piped.contains(secret));
  }
  // Settings were written and read in the same tree (so the search above saw them).
  EXPECT_FALSE(filesHolding("Y," + logFolder.toUtf8()).isEmpty());
}
