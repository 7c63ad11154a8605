/*
 * Starts programs from Windows-style command lines and opens files or addresses with the desktop's
 * handler. A command line is split by the Windows quoting rules, its first word is resolved to an
 * executable on disk, and the result is either started detached or spawned and polled until it
 * ends or the time runs out. Opening a file skips the splitting: the target is checked or
 * recognised as an address and handed to xdg-open.
 */
#include "platform/win/Process.h"

#include "platform/win/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace qx::win {
namespace {

bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Returns the name as it stands on disk, which may differ in case from the one given. The isFile
// test matters because folders usually carry the execute bit too.
QString executableFile(const QString& path) {
  const QString found = findExistingPath(path);
  if (found.isEmpty()) return QString();
  const QFileInfo fi(found);
  return (fi.isFile() && fi.isExecutable()) ? found : QString();
}

// The name as given comes first, so a real "tool.exe" wins over "tool"; the suffix is dropped only
// for the second try.
QStringList withoutWindowsSuffix(const QString& name) {
  QStringList candidates{name};
  if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ||
      name.endsWith(QLatin1String(".com"), Qt::CaseInsensitive))
    candidates.append(name.chopped(4));
  return candidates;
}

// Program and arguments of a command line, or an error text.
bool prepare(const QString& commandLine, QString* program, QStringList* arguments,
             QString* error) {
  // Leading blanks must go first: CommandLineToArgv ends an unquoted program name at the first
  // blank, so " ls -l" would give an empty program.
  qsizetype start = 0;
  while (start < commandLine.size() && isBlank(commandLine.at(start))) ++start;
  const QStringList argv = CommandLineToArgv(commandLine.mid(start));
  if (argv.isEmpty() || argv.first().isEmpty()) {
    if (error) *error = QStringLiteral("The command line names no program.");
    return false;
  }
  *program = resolveProgram(argv.first());
  *arguments = argv.mid(1);
  return true;
}

}  // namespace

// The first word follows simpler rules than the rest: a backslash before a quote is an ordinary
// character there, so the two parts are parsed separately.
QStringList CommandLineToArgv(const QString& commandLine) {
  QStringList args;
  const QString& s = commandLine;
  const qsizetype n = s.size();
  if (n == 0) return args;

  // The program name: no escapes, quotes only group.
  qsizetype i = 0;
  QString program;
  if (s.at(0) == u'"') {
    for (i = 1; i < n && s.at(i) != u'"'; ++i) program += s.at(i);
    // Steps over the closing quote; without one, the program name runs to the end of the text.
    // What follows the quote directly starts a new argument: "a b"c gives the program a b and the
    // argument c.
    if (i < n) ++i;
  } else {
    for (; i < n && !isBlank(s.at(i)); ++i) program += s.at(i);
  }
  args.append(program);

  for (;;) {
    while (i < n && isBlank(s.at(i))) ++i;
    if (i >= n) break;
    QString arg;
    bool quoted = false;
    while (i < n) {
      const QChar c = s.at(i);
      if (!quoted && isBlank(c)) break;
      if (c == u'\\') {
        qsizetype backslashes = 0;
        while (i < n && s.at(i) == u'\\') {
          ++backslashes;
          ++i;
        }
        if (i < n && s.at(i) == u'"') {
          // Before a quote, each pair of backslashes gives one. Three and a quote give one
          // backslash and a literal quote; two and a quote give one backslash, and the quote is
          // left for the next round, where it opens or closes quoting.
          arg += QString(backslashes / 2, u'\\');
          if (backslashes % 2) {
            arg += u'"';
            ++i;
          }
        } else {
          // Backslashes not followed by a quote are literal, so C:\dir\file comes through
          // unchanged.
          arg += QString(backslashes, u'\\');
        }
        continue;
      }
      if (c == u'"') {
        // Inside quotes a doubled quote stands for one literal quote, and the quoted stretch goes
        // on.
        if (quoted && i + 1 < n && s.at(i + 1) == u'"') {
          arg += u'"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg += c;
      ++i;
    }
    // Appended even when empty, so that a pair of quotes passes an empty argument.
    args.append(arg);
  }
  return args;
}

QString resolveProgram(const QString& program) {
  if (!isBareFileName(program)) {
    const QString disk = toDiskPath(program);
    for (const QString& candidate : withoutWindowsSuffix(disk))
      if (const QString f = executableFile(candidate); !f.isEmpty()) return f;
    // With no executable found the disk form is still returned, leaving it to the start of the
    // process to fail and supply the error text.
    return disk;
  }
  const QString appDir =
      QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  // Both places are tried for one candidate before the next, so "tool.exe" on the search path is
  // preferred to "tool" in the application's folder.
  for (const QString& candidate : withoutWindowsSuffix(program)) {
    if (!appDir.isEmpty())
      if (const QString f = executableFile(appDir + u'/' + candidate); !f.isEmpty()) return f;
    if (const QString f = QStandardPaths::findExecutable(candidate); !f.isEmpty()) return f;
  }
  return program;
}

bool startCommandLine(const QString& commandLine, qint64* pid, QString* error) {
  QString program;
  QStringList arguments;
  if (!prepare(commandLine, &program, &arguments, error)) return false;
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  if (!process.startDetached(pid)) {
    if (error) *error = process.errorString();
    return false;
  }
  return true;
}

// A timeoutMs of zero or less waits without limit. When preparing or spawning fails, the outcome
// is returned with its error set and its status untouched.
ProcessOutcome runCommandLineAndWait(const QString& commandLine, int timeoutMs) {
  ProcessOutcome outcome;
  QString program;
  QStringList arguments;
  if (!prepare(commandLine, &program, &arguments, &outcome.error)) return outcome;

  // Spawned directly rather than through a QProcess: on a time-out the program must run on,
  // which a process object would end when it goes, and nothing (no event loop) would ever
  // delete it. The child shares this process's standard channels and environment.
  const QByteArray file = QFile::encodeName(program);
  QByteArrayList args{file};
  for (const QString& a : arguments) args.append(a.toLocal8Bit());
  std::vector<char*> argv;
  // The pointers lead into the arrays held by args, which therefore must not change or go away
  // before the spawn.
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number itself, so rc is used here and not errno.
  if (const int rc = ::posix_spawnp(&pid, file.constData(), nullptr, nullptr, argv.data(), environ); rc != 0) {
    outcome.error = QString::fromLocal8Bit(std::strerror(rc));
    return outcome;
  }
  outcome.pid = pid;

  QElapsedTimer timer;
  timer.start();
  QElapsedTimer sinceEvents;
  sinceEvents.start();
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // Zero from waitpid means the child still runs. An error other than EINTR, such as ECHILD when
    // the child was already collected elsewhere, also ends the wait, but leaves exitCode as it
    // was.
    if (done == pid || (done < 0 && errno != EINTR)) {
      outcome.status = ProcessOutcome::Finished;
      // A program ended by a signal reports the signal's number, so 9 can mean either exit code 9
      // or signal 9.
      if (done == pid) outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status);
      return outcome;
    }
    if (timeoutMs > 0 && timer.elapsed() > timeoutMs) {
      // The program runs on; a thread of its own collects it when it ends, so that it does
      // not stay behind as a zombie.
      std::thread([pid] {
        int ignored = 0;
        while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
      }).detach();
      outcome.status = ProcessOutcome::TimedOut;
      return outcome;
    }
    // Pending events are handled about every 100 ms to keep the windows alive, so slots and
    // handlers of the application can run before this call returns.
    if (sinceEvents.elapsed() >= 100 && QCoreApplication::instance()) {
      QCoreApplication::processEvents();
      sinceEvents.restart();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

int ShellExecute(HWND, const NullableString& operation, const QString& file,
                 const QString&, const QString& directory, int) {
  const QString verb = operation.text().toLower();
  // An empty verb counts as "open"; the comparison ignores case because the verb was lowered
  // above.
  if (!verb.isEmpty() && verb != u"open" && verb != u"explore") return SE_ERR_NOASSOC;
  if (file.isEmpty()) return SE_ERR_FNF;

  // An address has a scheme of two or more letters ("C:" is a drive, not a scheme).
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
  QString target;
  if (scheme.match(file).hasMatch()) {
    target = file;
  } else {
    QString path = toDiskPath(file);
    // The drive is dropped before this test, so "C:\a" has become "/a", counts as absolute and is
    // not joined to the directory.
    if (QDir::isRelativePath(path) && !directory.isEmpty())
      path = toDiskPath(directory) + u'/' + path;
    const QString found = findExistingPath(path);
    if (found.isEmpty()) return SE_ERR_FNF;
    // Absolute, so that the handler never takes the name for an option.
    target = QFileInfo(found).absoluteFilePath();
  }

  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) return SE_ERR_NOASSOC;
  QProcess process;
  process.setProgram(opener);
  process.setArguments({target});
  process.setStandardInputFile(QProcess::nullDevice());
  // Success means only that the opener was started; whether it could show the target is not known
  // here.
  if (!process.startDetached()) return SE_ERR_NOASSOC;
  return SE_SUCCESS;
}

}  // namespace qx::win
