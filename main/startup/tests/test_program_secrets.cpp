// The program itself, run with a password: the password reaches no log, no stored setting and
// no file, whether it is typed on the command line, comes from standard input or stands in the
// settings' extra options, and the command line the system shows of the process holds none
// from the moment its libraries (its own, Qt's) start loading.
#include "main/infrastructure/MainStrings.h"
#include "main/tests/MainTestSupport.h"
#include "main/infrastructure/SettingsAccess.h"

#include "testsupport/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include QX_MAIN_TEST_PATHS  // paths of this build (generated, see qx_build_paths)
#include QX_BUILD_PATHS       // the command-line probe (generated, see qx_build_paths)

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

  // Runs the program; returns what it wrote to its output and error streams. With a probe
  // file, the program's command line as the system showed it when its first library beyond the
  // C library's started loading is written there.
  QByteArray run(const QStringList& arguments, const QByteArray& input = {}, const QString& probeFile = {}) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QX_EVENT_LOG", eventFile());
    if (!probeFile.isEmpty()) {
      env.insert("LD_AUDIT", QString::fromUtf8(QX_CMDLINE_PROBE));
      env.insert("QX_CMDLINE_PROBE", probeFile);
    }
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

TEST_F(MainProgramTest, EveryCredentialFormStaysOutOfTheShownCommandLineAndEveryFile) {
  // "@" stands for the case's own secret.
  const struct {
    const char* name;
    QStringList arguments;
    QString extraOptions;  // the settings' extra options
  } cases[] = {
      {"-lspassword", {"-lsuser", "bob", "-lspassword", "@"}, ""},
      {"-lspassword=", {"-lsuser", "bob", "-lspassword=@"}, ""},
      {"-lspassword and its value in one argument", {"-lsuser", "bob", "-lspassword @"}, ""},
      {"-password", {"-password", "@"}, ""},
      {"a data link's Password", {"-Encyclopedia", "UDL=/nowhere/a.udl|Provider=SQLOLEDB;Data Source=srv;Password=@"}, ""},
      {"a data link's PWD, quoted", {"-Encyclopedia", "UDL=/nowhere/a.udl|Provider=SQLOLEDB;PWD=\"@;x\""}, ""},
      {"a plain connection string's Password, quoted", {"-Encyclopedia", "Provider=SQLOLEDB;Server=srv;Password='@'"}, ""},
      {"a plain connection string's PWD", {"-Encyclopedia", "Provider=SQLOLEDB;Server=srv;PWD=@"}, ""},
      {"extra: -lspassword, quoted", {}, "-lsuser bob -lspassword \"@ x\""},
      {"extra: -lspassword", {}, "-lsuser bob -lspassword @"},
      {"extra: -lspassword=", {}, "-lsuser bob -lspassword=@"},
      {"extra: -password", {}, "-password @"},
      {"extra: a data link's Password, quoted", {}, "-Encyclopedia \"UDL=/nowhere/a b.udl|Provider=SQLOLEDB;Password=@\""},
      {"extra: a data link's PWD", {}, "-Encyclopedia UDL=/nowhere/a.udl|Provider=SQLOLEDB;PWD=@"},
      {"extra: a plain connection string's Password", {}, "-Encyclopedia Provider=SQLOLEDB;Server=srv;Password=@"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray secret = "Pw" + QByteArray::number(++number) + "xQ";
    QStringList arguments = {"-log"};
    for (const QString& a : c.arguments) arguments << QString(a).replace("@", QString::fromLatin1(secret));
    const QString extra = QString(c.extraOptions).replace("@", QString::fromLatin1(secret));
    WriteIni(MainSection(), LocalString(56317), extra);
    const QString probe = qx::test::testRoot() + "/cmdline-" + QString::number(number);

    const QByteArray output = run(arguments, {}, probe);

    QFile shown(probe);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly)) << "the probe saw no start";
    const QByteArray commandLine = shown.readAll();
    EXPECT_TRUE(commandLine.contains("-disableui")) << commandLine.toStdString();
    EXPECT_FALSE(commandLine.contains(secret)) << commandLine.toStdString();
    EXPECT_FALSE(output.contains(secret)) << output.toStdString();
    // The only file that holds it is the settings file, once, where the test put it.
    const QStringList files = filesHolding(secret);
    if (extra.isEmpty()) {
      EXPECT_TRUE(files.isEmpty()) << files.join(", ").toStdString();
    } else {
      ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
      EXPECT_EQ(readFile(files.first()).count(QString::fromLatin1(secret)), 1) << files.first().toStdString();
    }
  }
  // The runs did log (so the search above saw their logs).
  EXPECT_EQ(readFile(eventFile()).count("Processing the command line options"), number);
}
