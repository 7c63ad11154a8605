#include "testsupport/ForkServer.h"

#include "testsupport/ForkProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qx::test {
namespace {

// A server with no case running for this long exits; the next case starts a new one.
// QX_TEST_FORK_IDLE_MS sets it (the runner's own test uses a short time).
int idleMilliseconds() {
  const char* value = std::getenv("QX_TEST_FORK_IDLE_MS");
  const int ms = value ? std::atoi(value) : 0;
  return ms > 0 ? ms : 30000;
}

// The case's arguments live for the rest of the child (main's argv points into them).
std::vector<std::string>* g_caseArgs = nullptr;
std::vector<char*>* g_caseArgv = nullptr;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "test fork server: %s: %s\n", what, std::strerror(errno));
  std::_Exit(1);
}

struct Request {
  std::string blob;
  int fds[3] = {-1, -1, -1};
  std::vector<std::string> strings;  // folder, arguments, environment
  std::uint32_t argc = 0;
  std::uint32_t envc = 0;

  void closeFds() {
    for (int& fd : fds) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  }
};

// Reads one request from a fresh connection; false (and nothing kept open) when it is not one.
bool readRequest(int conn, Request& r) {
  fork::Header header{};
  char control[CMSG_SPACE(3 * sizeof(int))];
  iovec iov;
  msghdr msg = fork::headerMessage(header, iov, control, sizeof control);
  ssize_t n;
  do {
    n = ::recvmsg(conn, &msg, MSG_CMSG_CLOEXEC | MSG_WAITALL);
  } while (n < 0 && errno == EINTR);
  for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
      std::vector<int> fds((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
      std::memcpy(fds.data(), CMSG_DATA(c), fds.size() * sizeof(int));
      for (size_t i = 0; i < fds.size(); ++i) {
        if (fds.size() == 3 && r.fds[i] < 0) r.fds[i] = fds[i];
        else ::close(fds[i]);
      }
    }
  }
  bool ok = n == static_cast<ssize_t>(sizeof header) && header.magic == fork::kMagic &&
            header.length >= 2 * sizeof(std::uint32_t) && header.length <= fork::kMaxRequest &&
            r.fds[0] >= 0 && (msg.msg_flags & MSG_CTRUNC) == 0;
  if (ok) {
    r.blob.resize(header.length);
    ok = fork::readFully(conn, r.blob.data(), r.blob.size());
  }
  if (ok) {
    std::memcpy(&r.argc, r.blob.data(), sizeof r.argc);
    std::memcpy(&r.envc, r.blob.data() + sizeof r.argc, sizeof r.envc);
    size_t pos = 2 * sizeof(std::uint32_t);
    while (pos < r.blob.size()) {
      const size_t end = r.blob.find('\0', pos);
      if (end == std::string::npos) break;
      r.strings.emplace_back(r.blob, pos, end - pos);
      pos = end + 1;
    }
    ok = pos == r.blob.size() && r.argc >= 1 &&
         r.strings.size() == 1 + static_cast<size_t>(r.argc) + r.envc;
  }
  if (!ok) r.closeFds();
  return ok;
}

struct Running {
  pid_t pid;
  int conn;  // -1 once the runner has gone
};

// In the child: become the case's process and hand its arguments back to main.
void becomeCase(Request& r, int& argc, char**& argv) {
  for (int i = 0; i < 3; ++i) {
    if (::dup2(r.fds[i], i) < 0) fail("dup2");
  }
  for (int fd : r.fds) {
    if (fd > 2) ::close(fd);
  }
  if (::chdir(r.strings[0].c_str()) != 0) fail("chdir");
  ::clearenv();
  for (size_t i = 1 + r.argc; i < r.strings.size(); ++i) {
    const std::string& entry = r.strings[i];
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    ::setenv(entry.substr(0, eq).c_str(), entry.c_str() + eq + 1, 1);
  }
  // Its own process group, so that a time-out ends what the case started too.
  ::setpgid(0, 0);
  g_caseArgs = new std::vector<std::string>(r.strings.begin() + 1, r.strings.begin() + 1 + r.argc);
  g_caseArgv = new std::vector<char*>;
  for (std::string& a : *g_caseArgs) g_caseArgv->push_back(a.data());
  g_caseArgv->push_back(nullptr);
  argc = static_cast<int>(r.argc);
  argv = g_caseArgv->data();
}

int threadCount() {
  struct stat st{};
  // A folder's link count is two plus its subfolders: one per thread.
  if (::stat("/proc/self/task", &st) != 0) return -1;
  return static_cast<int>(st.st_nlink) - 2;
}

long long nowMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

bool forkServerRequested() { return std::getenv(fork::kServerSocketVar) != nullptr; }

void serveForks(int& argc, char**& argv) {
  const std::string path = std::getenv(fork::kServerSocketVar);
  const char* readyVar = std::getenv(fork::kServerReadyVar);
  const int readyFd = readyVar ? std::atoi(readyVar) : -1;
  ::unsetenv(fork::kServerSocketVar);
  ::unsetenv(fork::kServerReadyVar);

  // Forking copies only the calling thread: a program whose static initialisation started a
  // thread cannot serve. Saying so in the log keeps its runners from asking again.
  if (const int threads = threadCount(); threads != 1) {
    std::fprintf(stderr, "test fork server: %d threads before main; its cases run on their own\n", threads);
    std::_Exit(1);
  }

  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    errno = ENAMETOOLONG;
    fail("socket path");
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) fail("socket");
  if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) fail("bind");
  if (::listen(listenFd, 64) != 0) fail("listen");
  struct stat bound{};
  ::stat(path.c_str(), &bound);

  sigset_t chld, oldMask;
  sigemptyset(&chld);
  sigaddset(&chld, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &chld, &oldMask);
  const int sigFd = ::signalfd(-1, &chld, SFD_CLOEXEC | SFD_NONBLOCK);
  if (sigFd < 0) fail("signalfd");

  if (readyFd >= 0) {
    const char byte = 'r';
    (void)!::write(readyFd, &byte, 1);
    ::close(readyFd);
  }

  const int idleMs = idleMilliseconds();
  std::vector<Running> running;
  long long idleSince = nowMs();
  for (;;) {
    std::vector<pollfd> fds{{listenFd, POLLIN, 0}, {sigFd, POLLIN, 0}};
    for (const Running& r : running) {
      if (r.conn >= 0) fds.push_back({r.conn, POLLIN, 0});
    }
    int timeout = -1;
    if (running.empty()) {
      timeout = static_cast<int>(std::max(0LL, idleSince + idleMs - nowMs()));
    }
    const int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("poll");
    }
    if (n == 0 && running.empty()) {
      // Leave the socket to a newer server that may have replaced it. The runners' lock goes
      // too (a runner still holding it at worst starts a second server, which idles out), and
      // the log of this server unless it holds something.
      struct stat now{};
      if (::stat(path.c_str(), &now) == 0 && now.st_ino == bound.st_ino && now.st_dev == bound.st_dev) {
        ::unlink(path.c_str());
        const std::string base = path.substr(0, path.rfind('.'));
        ::unlink((base + ".lock").c_str());
        struct stat log{};
        if (::stat((base + ".log").c_str(), &log) == 0 && log.st_size == 0) ::unlink((base + ".log").c_str());
      }
      std::_Exit(0);
    }
    if (fds[1].revents) {
      signalfd_siginfo info;
      while (::read(sigFd, &info, sizeof info) > 0) {
      }
      int status = 0;
      pid_t pid;
      while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        for (size_t i = 0; i < running.size(); ++i) {
          if (running[i].pid != pid) continue;
          if (running[i].conn >= 0) {
            const std::int32_t s = status;
            (void)!::send(running[i].conn, &s, sizeof s, MSG_NOSIGNAL);
            ::close(running[i].conn);
          }
          running.erase(running.begin() + static_cast<long>(i));
          break;
        }
      }
      if (running.empty()) idleSince = nowMs();
    }
    for (size_t i = 2; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      // The runner sends nothing after its request: readable means it has gone.
      for (Running& r : running) {
        if (r.conn != fds[i].fd) continue;
        ::kill(-r.pid, SIGKILL);
        ::kill(r.pid, SIGKILL);
        ::close(r.conn);
        r.conn = -1;
      }
    }
    if (fds[0].revents & POLLIN) {
      const int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) continue;
      timeval limit{10, 0};
      ::setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      Request request;
      if (!readRequest(conn, request)) {
        ::close(conn);
        continue;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        request.closeFds();
        ::close(conn);
        continue;
      }
      if (pid == 0) {
        ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        ::close(listenFd);
        ::close(sigFd);
        ::close(conn);
        for (const Running& r : running) {
          if (r.conn >= 0) ::close(r.conn);
        }
        becomeCase(request, argc, argv);
        return;
      }
      request.closeFds();
      const std::int32_t started = pid;
      (void)!::send(conn, &started, sizeof started, MSG_NOSIGNAL);
      running.push_back({pid, conn});
    }
  }
}

}  // namespace qx::test
