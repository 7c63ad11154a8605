// qx_test_runner <test program> <arguments...>: runs one case of a test program the way CTest
// asks for it, through the program's fork server (testsupport/ForkServer.cpp). The first case
// of a program starts the server: the program loaded, relocated and statically initialised,
// waiting on a local socket. Each case is then a child forked from it, with this runner's
// standard streams, folder, environment and arguments, so it starts where a fresh process of
// the program would be on entering main, without paying for the loading again (under the
// sanitizers the larger part of a short case's time). The case's wait status becomes this
// runner's. A listing of the cases, QX_TEST_FORK=0, or any trouble reaching a server runs the
// program directly instead.
#include "testsupport/ForkProtocol.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using namespace qx::test::fork;

[[noreturn]] void runDirectly(char** args) {
  ::execv(args[0], args);
  std::fprintf(stderr, "qx_test_runner: cannot start %s: %s\n", args[0], std::strerror(errno));
  std::_Exit(127);
}

std::uint64_t fnv(std::uint64_t h, const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::uint64_t fnv(std::uint64_t h, const std::string& s) { return fnv(h, s.c_str(), s.size() + 1); }

std::string currentFolder() {
  std::string buf(4096, '\0');
  while (!::getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// The folder the servers' sockets live in: one per user, nobody else's, no symbolic link.
std::string serverFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/qx-test-forks-" +
                    std::to_string(::getuid());
  ::mkdir(dir.c_str(), 0700);
  struct stat st{};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    return {};
  }
  return dir;
}

int connectTo(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Starts the program as a server for `socket`, detached from this runner (its own session, not
// this process's child, none of CTest's descriptors), and waits until it listens. Its own
// messages (a fault in starting) go to a log beside the socket.
bool startServer(const char* program, const std::string& socket, const std::string& log) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return false;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return false;
  }
  if (pid == 0) {
    ::setsid();
    if (::fork() != 0) std::_Exit(0);
    const int null = ::open("/dev/null", O_RDWR);
    const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 ||
        ::dup2(err >= 0 ? err : null, 2) < 0 || ::dup2(ready[1], 3) < 0) {
      std::_Exit(127);
    }
    ::close_range(4, ~0U, 0);
    ::setenv(kServerSocketVar, socket.c_str(), 1);
    ::setenv(kServerReadyVar, "3", 1);
    char* args[] = {const_cast<char*>(program), nullptr};
    ::execv(program, args);
    std::_Exit(127);
  }
  ::close(ready[1]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  char byte = 0;
  ssize_t n;
  do {
    n = ::read(ready[0], &byte, 1);
  } while (n < 0 && errno == EINTR);
  ::close(ready[0]);
  return n == 1;
}

// A connection to the program's server, started if none runs; -1 if none can be had.
int serverFor(const char* program, const std::string& folder) {
  struct stat st{};
  if (::stat(program, &st) != 0) return -1;
  // One server per build of the program, folder and environment: what the server's static
  // initialisation saw is what a fresh process of this case would see.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  h = fnv(h, std::string(program));
  h = fnv(h, &st.st_dev, sizeof st.st_dev);
  h = fnv(h, &st.st_ino, sizeof st.st_ino);
  h = fnv(h, &st.st_size, sizeof st.st_size);
  h = fnv(h, &st.st_mtim, sizeof st.st_mtim);
  h = fnv(h, folder);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  std::sort(env.begin(), env.end());
  for (const std::string& e : env) h = fnv(h, e);

  const std::string dir = serverFolder();
  if (dir.empty()) return -1;
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(h));
  const std::string base = dir + name;
  const std::string socket = base + ".sock";
  if (socket.size() >= sizeof(sockaddr_un::sun_path)) return -1;

  int conn = connectTo(socket);
  if (conn >= 0) return conn;
  // One runner starts the server; the others wait for it on the lock.
  const int lock = ::open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock < 0) return -1;
  while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  conn = connectTo(socket);
  // A server that could not serve said why in its log: this build of the program runs directly.
  struct stat log{};
  if (conn < 0 && (::stat((base + ".log").c_str(), &log) != 0 || log.st_size == 0)) {
    ::unlink(socket.c_str());
    if (startServer(program, socket, base + ".log")) conn = connectTo(socket);
  }
  ::close(lock);
  return conn;
}

bool writeAll(int fd, const char* p, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool sendRequest(int conn, const std::string& folder, char** args) {
  std::string blob(2 * sizeof(std::uint32_t), '\0');
  std::uint32_t argc = 0;
  std::uint32_t envc = 0;
  blob += folder;
  blob += '\0';
  for (char** a = args; *a; ++a, ++argc) {
    blob += *a;
    blob += '\0';
  }
  for (char** e = environ; *e; ++e, ++envc) {
    blob += *e;
    blob += '\0';
  }
  std::memcpy(blob.data(), &argc, sizeof argc);
  std::memcpy(blob.data() + sizeof argc, &envc, sizeof envc);
  if (blob.size() > kMaxRequest) return false;

  Header header{kMagic, static_cast<std::uint32_t>(blob.size())};
  int fds[3];
  for (int i = 0; i < 3; ++i) {
    fds[i] = ::fcntl(i, F_GETFD) >= 0 ? i : ::open("/dev/null", O_RDWR | O_CLOEXEC);
  }
  char control[CMSG_SPACE(sizeof fds)] = {};
  iovec iov;
  msghdr msg = headerMessage(header, iov, control, sizeof control);
  cmsghdr* c = CMSG_FIRSTHDR(&msg);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof fds);
  std::memcpy(CMSG_DATA(c), fds, sizeof fds);
  ssize_t n;
  do {
    n = ::sendmsg(conn, &msg, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(sizeof header) && writeAll(conn, blob.data(), blob.size());
}

// Ends this runner as the case ended: its exit code, or the signal that ended it.
[[noreturn]] void endAs(int status) {
  if (WIFEXITED(status)) std::exit(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(sig);
    std::exit(128 + sig);
  }
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qx_test_runner <test program> [arguments...]\n");
    return 2;
  }
  char** args = argv + 1;
  const char* off = std::getenv("QX_TEST_FORK");
  bool direct = off && std::strcmp(off, "0") == 0;
  for (char** a = args + 1; *a && !direct; ++a) {
    direct = std::strncmp(*a, "--gtest_list_tests", 18) == 0;
  }
  if (direct) runDirectly(args);

  // A server that has just left (idle) may take a connection it never reads: try again, and
  // as long as the case has not started, it may still start anywhere.
  const std::string folder = currentFolder();
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int conn = serverFor(args[0], folder);
    if (conn < 0) break;
    std::int32_t pid = 0;
    if (!sendRequest(conn, folder, args) || !readFully(conn, &pid, sizeof pid)) {
      ::close(conn);
      continue;
    }
    std::int32_t status = 0;
    if (!readFully(conn, &status, sizeof status)) {
      std::fprintf(stderr, "qx_test_runner: the fork server of %s ended while case process %d ran\n",
                   args[0], static_cast<int>(pid));
      return 1;
    }
    endAs(status);
  }
  runDirectly(args);
}
