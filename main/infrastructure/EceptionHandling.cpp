#include "main/infrastructure/EceptionHandling.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CrashReportText.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"
#include "main/infrastructure/SignalSafeWriter.h"
#include "main/infrastructure/Timing.h"

#include "contracts/SpecialFolders.h"

#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace qx::main {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::size_t kPathRoom = PATH_MAX + 64;
constexpr int kMaxFrames = 64;

// Everything the handler needs, made at installation: the handler itself allocates nothing.
struct HandlerState {
  CrashTexts texts;
  int tempFolderFd = -1;
  QByteArray tempFolder;  // ends in '/'
  QByteArray program;
  bool quiet = false;
  std::vector<char> alternateStack;
  char reportPath[kPathRoom] = {};
  char rollingLogPath[kPathRoom] = {};
  std::atomic<long> reportingThread{0};
};

HandlerState* g_handler = nullptr;

QByteArray programPath() {
  if (QCoreApplication::instance()) return QFile::encodeName(QCoreApplication::applicationFilePath());
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? QByteArray(path, n) : QByteArray();
}

void prepareHandler() {
  if (!g_handler) g_handler = new HandlerState;  // lives for the rest of the process
  HandlerState& h = *g_handler;
  h.texts = loadCrashTexts();
  h.program = programPath();
  h.quiet = state().gQuietMode;
  if (h.tempFolderFd >= 0) ::close(h.tempFolderFd);
  h.tempFolderFd = -1;
  QString folder = qx::vb::CStr(
      qx::com::call(FileUtilsObject(), "QX_File_GetFolderLocation", {0, qx::contracts::QXSF_TemporaryFolder, false}));
  if (!folder.isEmpty() && !folder.endsWith(u'/')) folder += u'/';
  h.tempFolder = QFile::encodeName(folder);
  // Without a folder (or with one whose path leaves no room for a name) the report has
  // nowhere to go; the crash dialog still comes.
  if (!h.tempFolder.isEmpty() && std::size_t(h.tempFolder.size()) + 16 < kPathRoom)
    h.tempFolderFd = ::open(h.tempFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A stack of its own, so that a stack overflow can still be reported (this thread only).
  if (h.alternateStack.empty()) {
    h.alternateStack.resize(std::size_t(SIGSTKSZ) + 64 * 1024);
    stack_t stack{};
    stack.ss_sp = h.alternateStack.data();
    stack.ss_size = h.alternateStack.size();
    ::sigaltstack(&stack, nullptr);
  }
  // The first backtrace() loads what the unwinder needs; later calls allocate nothing.
  void* frames[4];
  ::backtrace(frames, 4);
}

// A new empty file "<prefix><hex>.tmp" in the temporary folder, its full path in `path`; -1
// when none could be made. The same names the program's temporary-file service makes.
int createTempFile(const QByteArray& prefix, char* path) noexcept {
  path[0] = 0;
  const HandlerState& h = *g_handler;
  if (h.tempFolderFd < 0) return -1;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const unsigned start = unsigned(now.tv_nsec / 1000 + ::getpid()) & 0xFFFF;
  for (unsigned i = 0; i < 0xFFFF; ++i) {
    const unsigned number = (start + i) & 0xFFFF;
    if (number == 0) continue;
    char name[32];
    std::size_t n = 0;
    for (qsizetype k = 0; k < prefix.size() && k < 3; ++k) name[n++] = prefix[k];
    static const char kHex[] = "0123456789ABCDEF";
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (number >> shift) & 0xF;
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      name[n++] = kHex[digit];
    }
    std::memcpy(name + n, ".tmp", 5);
    const int fd = ::openat(h.tempFolderFd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      std::memcpy(path, h.tempFolder.constData(), std::size_t(h.tempFolder.size()));
      std::memcpy(path + h.tempFolder.size(), name, n + 5);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

// Starts the crash process, waits for it and ends this process with the signal.
void finishCrash(int signal) noexcept {
  HandlerState& h = *g_handler;
  char crashReport[] = "--crash-report";
  char rollingLog[] = "--rolling-log";
  char quiet[] = "--quiet";
  // "--rolling-log" only with a file: an empty rolling log gives none.
  char* argv[7] = {const_cast<char*>(h.program.constData()), crashReport, h.reportPath};
  int n = 3;
  if (h.rollingLogPath[0] != 0) {
    argv[n++] = rollingLog;
    argv[n++] = h.rollingLogPath;
  }
  if (h.quiet) argv[n++] = quiet;
  argv[n] = nullptr;
  if (!h.program.isEmpty()) {
    const pid_t child = ::_Fork();
    if (child == 0) {
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::execve(h.program.constData(), argv, environ);
      ::_exit(127);
    }
    if (child > 0) {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
  }
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigemptyset(&defaultAction.sa_mask);
  ::sigaction(signal, &defaultAction, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // A fault of the code itself comes back once the handler returns, now with the default
  // handling; anything else that survived the signal ends here.
  if (signal != SIGSEGV && signal != SIGBUS && signal != SIGFPE && signal != SIGILL) ::_exit(128 + signal);
}

void installHandlers() {
  struct sigaction action {};
  action.sa_sigaction = &CrashFilter;
  // SA_NODEFER: a fault inside the handler comes back to it, which then goes on with the
  // files written so far instead of dying silently.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  ::sigemptyset(&action.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &action, nullptr);
}

}  // namespace

void CrashFilter(int signal, siginfo_t* info, void* context) {
  if (!g_handler) return;
  HandlerState& h = *g_handler;
  const long self = ::syscall(SYS_gettid);
  long owner = 0;
  if (!h.reportingThread.compare_exchange_strong(owner, self)) {
    // Another thread is reporting: the process ends when it is done.
    if (owner != self)
      for (;;) ::pause();
    // A fault while reporting: go on with what has been written.
    finishCrash(signal);
    return;
  }

  const auto* uc = static_cast<const ucontext_t*>(context);
  const CrashRecord record = crashRecordFromSignal(signal, info, uc);
  const int reportFd = createTempFile(h.texts.reportPrefix, h.reportPath);
  if (reportFd >= 0) {
    int fd = reportFd;
    SignalSafeWriter w(&SignalSafeWriter::fdSink, &fd);
    writeCrashReport(w, record, uc, h.texts);
    w.crlf();
    w.crlf();
  }
  // The rolling log before the backtrace: walking a damaged stack may fault again, and the
  // handler then goes on with the files written so far.
  const RollingLog* log = state().gRollingLog.get();
  if (log && !log->isEmpty()) {
    int fd = createTempFile(h.texts.rollingLogPrefix, h.rollingLogPath);
    if (fd >= 0) {
      {
        SignalSafeWriter w(&SignalSafeWriter::fdSink, &fd);
        log->writeLines(w);
      }
      ::close(fd);
    }
  }
  if (reportFd >= 0) {
    void* frames[kMaxFrames];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, kMaxFrames), reportFd);
    ::close(reportFd);
  }
  finishCrash(signal);
}

void InstallExceptionHandling() {
  const QString section = LocalString(55827);

  const QString sizeKey = LocalString(55837);
  QString value = GetIni(section, sizeKey);
  qint32 size = 100;
  if (value.isEmpty())
    WriteIni(section, sizeKey, QStringLiteral("100"));
  else
    size = qx::vb::CLng(qx::vb::Val(value));

  const QString maskKey = LocalString(55836);
  value = GetIni(section, maskKey);
  qint32 mask = -1;
  if (value.isEmpty())
    WriteIni(section, maskKey, QStringLiteral("0xFFFFFFFF"));
  else if (value.left(2).toUpper() == QLatin1String("0X"))
    mask = qx::vb::CLng(qx::vb::Val(QStringLiteral("&H") + value.mid(2)));
  else
    mask = qx::vb::CLng(qx::vb::Val(value));

  const QString enabledKey = LocalString(55828);
  const QString enabling = LocalString(55825);
  value = GetIni(section, enabledKey);
  if (value.isEmpty()) {
    value = enabling;
    WriteIni(section, enabledKey, QStringLiteral("TRUE"));
  }

  state().gTraceMask = mask;
  setRollingLogHook([](const QString& line, qint32 level) { AddToRollingLog(line, level); });
  if (value.toUpper() != enabling) return;
  // No system fault dialog exists here to switch off; the handlers take the signals.
  prepareHandler();
  auto log = std::make_shared<RollingLog>();
  log->Init(size);
  state().gRollingLog = std::move(log);
  installHandlers();
}

void RemoveExceptionHandling() {
  struct sigaction defaultAction {};
  defaultAction.sa_handler = SIG_DFL;
  ::sigemptyset(&defaultAction.sa_mask);
  for (int s : kFatalSignals) ::sigaction(s, &defaultAction, nullptr);
}

void AddToRollingLog(const QString& text, qint32 level) {
  ProgramState& s = state();
  if (!s.gRollingLog) return;
  if (s.gTraceMask == -1 || (level & s.gTraceMask) != 0) s.gRollingLog->Add(text);
}

bool exceptionHandlingInstalled() {
  struct sigaction current {};
  ::sigaction(SIGSEGV, nullptr, &current);
  return (current.sa_flags & SA_SIGINFO) && current.sa_sigaction == &CrashFilter;
}

}  // namespace qx::main
