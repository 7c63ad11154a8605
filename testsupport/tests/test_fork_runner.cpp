// The case runner and the test main's fork server: a case started through them gets the
// runner's streams, folder, environment and arguments, starts from the program's fresh static
// state, and ends the runner as it ended itself; a runner killed on time-out takes its case with it.
#include <gtest/gtest.h>

#include QX_BUILD_PATHS

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/types.h>
#include <unistd.h>

namespace {

// exitCode is meaningful only when status is NormalExit; after a crash, status alone tells how the
// runner ended.
struct Outcome {
  QProcess::ExitStatus status;
  int exitCode;
  QString out;
};

// What one `report` line of the subject says.
struct Report {
  // The zeros stay when parse finds no report line, so a ppid above 1 is the sign of a usable
  // parent.
  qint64 pid = 0;
  qint64 ppid = 0;
  int count = 0;
  QString probe;
  QString cwd;
};

// Starts the runner on the subject program under a private TMPDIR and collects the parent ids the
// cases report, which are the fork servers, so that TearDown can end them.
class ForkRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    env_ = QProcessEnvironment::systemEnvironment();
    // A folder of servers of this test's own; they leave soon after their last case.
    env_.insert("TMPDIR", tmp_.path());
    env_.insert("QX_TEST_FORK_IDLE_MS", "2000");
    // A value inherited from the surrounding run would change how the runner starts its case; one
    // test below sets it to "0" on purpose.
    env_.remove("QX_TEST_FORK");
  }

  void TearDown() override {
    // Runs before tmp_ is destroyed, so the servers are killed before their folder is removed. run
    // adds a server once per case, so an id can be listed twice; the result of kill is not looked
    // at.
    for (qint64 pid : servers_) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }

  // The process has no parent object, so the caller owns it. The environment is copied here: later
  // changes to env_ reach only later starts.
  QProcess* start(const QString& testCase, const QString& folder = QDir::tempPath()) {
    auto* p = new QProcess;
    p->setProcessEnvironment(env_);
    p->setWorkingDirectory(folder);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QString::fromUtf8(QX_TEST_RUNNER),
             {QString::fromUtf8(QX_FORK_SUBJECT), "--gtest_filter=ForkSubject." + testCase});
    return p;
  }

  // Use this only for cases that a server forks. When the runner becomes the program itself, the
  // reported ppid is this test process, and TearDown would kill it; such tests call start and
  // parse instead.
  Outcome run(const QString& testCase, const QString& folder = QDir::tempPath()) {
    std::unique_ptr<QProcess> p(start(testCase, folder));
    EXPECT_TRUE(p->waitForFinished(60000)) << testCase.toStdString();
    Outcome r{p->exitStatus(), p->exitCode(), QString::fromUtf8(p->readAll())};
    const Report rep = parse(r.out);
    if (rep.ppid > 1) servers_.push_back(rep.ppid);
    return r;
  }

  // Reads the first report line: "subject reports pid=12 ppid=10 count=1 probe= cwd=/tmp" gives
  // 12, 10, 1, an empty probe and "/tmp". The folder takes the rest of the line, so it may hold
  // blanks.
  static Report parse(const QString& out) {
    static const QRegularExpression line(
        "subject \\S+ pid=(\\d+) ppid=(\\d+) count=(\\d+) probe=(\\S*) cwd=(.*)\\n");
    const auto m = line.match(out);
    Report r;
    if (!m.hasMatch()) return r;
    r.pid = m.captured(1).toLongLong();
    r.ppid = m.captured(2).toLongLong();
    r.count = m.captured(3).toInt();
    r.probe = m.captured(4);
    r.cwd = m.captured(5);
    return r;
  }

  QTemporaryDir tmp_;
  QProcessEnvironment env_;
  std::vector<qint64> servers_;
};

TEST_F(ForkRunnerTest, CasesForkFromOneServerWithTheRunnersFolderAndEnvironment) {
  QTemporaryDir folder;
  env_.insert("QX_FORK_PROBE", "first");
  const Outcome a = run("Reports", folder.path());
  const Outcome b = run("Reports", folder.path());
  ASSERT_EQ(a.status, QProcess::NormalExit) << a.out.toStdString();
  EXPECT_EQ(a.exitCode, 0) << a.out.toStdString();
  EXPECT_EQ(b.exitCode, 0) << b.out.toStdString();
  const Report ra = parse(a.out);
  const Report rb = parse(b.out);
  // Two processes, forked by one server: each starts from the program's fresh static state.
  EXPECT_NE(ra.pid, rb.pid);
  EXPECT_EQ(ra.ppid, rb.ppid);
  // report counts up before it prints, so a process that had already run a case would show 2 here.
  EXPECT_EQ(ra.count, 1);
  EXPECT_EQ(rb.count, 1);
  EXPECT_EQ(ra.probe, "first");
  // The subject prints its folder with symbolic links resolved, so the expected path must be
  // resolved too.
  EXPECT_EQ(ra.cwd, QDir(folder.path()).canonicalPath());
  EXPECT_TRUE(a.out.contains("[  PASSED  ] 1 test")) << a.out.toStdString();

  // Another environment is another server: what static initialisation saw must match.
  env_.insert("QX_FORK_PROBE", "second");
  const Report rc = parse(run("Reports", folder.path()).out);
  EXPECT_EQ(rc.probe, "second");
  EXPECT_NE(rc.ppid, ra.ppid);
}

TEST_F(ForkRunnerTest, TheRunnerEndsAsItsCaseEnded) {
  const Outcome failed = run("Fails");
  EXPECT_EQ(failed.status, QProcess::NormalExit);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.out.contains("failed on purpose")) << failed.out.toStdString();

  const Outcome aborted = run("Aborts");
  // QProcess gives CrashExit for a process ended by a signal, so the runner has to die by one as
  // well; turning the abort into an exit code would fail here.
  EXPECT_EQ(aborted.status, QProcess::CrashExit) << aborted.out.toStdString();
  EXPECT_TRUE(aborted.out.contains("subject aborts")) << aborted.out.toStdString();
}

TEST_F(ForkRunnerTest, AKilledRunnerTakesItsCaseWithIt) {
  const QString pidFile = tmp_.filePath("case.pid");
  env_.insert("QX_FORK_PID_FILE", pidFile);
  std::unique_ptr<QProcess> p(start("Waits"));
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(pidFile) && t.elapsed() < 30000) QThread::msleep(20);
  // The file exists as soon as the case opens it, a moment before the id is written; the pause
  // covers that gap.
  QThread::msleep(100);
  QFile f(pidFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const pid_t casePid = static_cast<pid_t>(f.readAll().trimmed().toLongLong());
  // An id of 0, from an empty file, would make the kill calls below address this test's own
  // process group.
  ASSERT_GT(casePid, 0);
  const Report rep = parse(QString::fromUtf8(p->readAll()));
  if (rep.ppid > 1) servers_.push_back(rep.ppid);
  // Signal 0 sends nothing and only asks whether the process exists. The case must be alive here,
  // or its absence later would prove nothing.
  ASSERT_EQ(::kill(casePid, 0), 0);

  // As CTest does at a time-out.
  ::kill(static_cast<pid_t>(p->processId()), SIGKILL);
  p->waitForFinished(10000);
  t.restart();
  while (::kill(casePid, 0) == 0 && t.elapsed() < 10000) QThread::msleep(20);
  EXPECT_NE(::kill(casePid, 0), 0) << "the case outlived its runner";
}

TEST_F(ForkRunnerTest, ListingAndTheSwitchRunTheProgramItself) {
  QProcess list;
  list.setProcessEnvironment(env_);
  list.start(QString::fromUtf8(QX_TEST_RUNNER), {QString::fromUtf8(QX_FORK_SUBJECT), "--gtest_list_tests"});
  ASSERT_TRUE(list.waitForFinished(60000));
  EXPECT_EQ(list.exitCode(), 0);
  EXPECT_TRUE(list.readAllStandardOutput().contains("Reports"));
  EXPECT_FALSE(QDir(tmp_.path()).exists(QString("qx-test-forks-%1").arg(::getuid())));

  env_.insert("QX_TEST_FORK", "0");
  std::unique_ptr<QProcess> p(start("Reports"));
  ASSERT_TRUE(p->waitForStarted(60000));
  // Must be read while the runner is alive: QProcess gives 0 once the process has finished.
  const qint64 runner = p->processId();
  ASSERT_TRUE(p->waitForFinished(60000));
  // The runner became the program.
  EXPECT_EQ(parse(QString::fromUtf8(p->readAll())).pid, runner);
}

TEST_F(ForkRunnerTest, AServerThatDiedIsReplaced) {
  const Report first = parse(run("Reports").out);
  // Guards the kill below, since 0 would mean the test's own process group and 1 the init process.
  ASSERT_GT(first.ppid, 1);
  ::kill(static_cast<pid_t>(first.ppid), SIGKILL);
  QElapsedTimer t;
  t.start();
  while (::kill(static_cast<pid_t>(first.ppid), 0) == 0 && t.elapsed() < 10000) QThread::msleep(20);
  const Outcome again = run("Reports");
  EXPECT_EQ(again.exitCode, 0) << again.out.toStdString();
  const Report second = parse(again.out);
  EXPECT_GT(second.ppid, 1);
  EXPECT_NE(second.ppid, first.ppid);
}

TEST_F(ForkRunnerTest, AFolderOthersCanReachIsNotUsed) {
  const QString dir = tmp_.filePath(QString("qx-test-forks-%1").arg(::getuid()));
  ASSERT_TRUE(QDir().mkpath(dir));
  QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                 QFileDevice::WriteOther | QFileDevice::ReadOther | QFileDevice::ExeOther);
  std::unique_ptr<QProcess> p(start("Reports"));
  ASSERT_TRUE(p->waitForStarted(60000));
  const qint64 runner = p->processId();
  ASSERT_TRUE(p->waitForFinished(60000));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_EQ(parse(QString::fromUtf8(p->readAll())).pid, runner);
  // QDir::System makes the listing include sockets and pipes, which would otherwise go unnoticed.
  EXPECT_TRUE(QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).isEmpty());
}

}  // namespace
