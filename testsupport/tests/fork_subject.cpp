// Cases the case runner's test (test_fork_runner.cpp) starts through a fork server; not
// registered with CTest. Each prints what it saw as one line the test reads back.
#include <gtest/gtest.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace {

// Set once at static initialisation, counted up by a case: every case must see it fresh.
int g_counter = 0;

void report(const char* what) {
  std::printf("subject %s pid=%d ppid=%d count=%d probe=%s cwd=%s\n", what, ::getpid(), ::getppid(),
              ++g_counter, std::getenv("QX_FORK_PROBE") ? std::getenv("QX_FORK_PROBE") : "",
              qPrintable(QDir::currentPath()));
  std::fflush(stdout);
}

}  // namespace

TEST(ForkSubject, Reports) { report("reports"); }

TEST(ForkSubject, Fails) {
  report("fails");
  FAIL() << "failed on purpose";
}

TEST(ForkSubject, Aborts) {
  report("aborts");
  std::abort();
}

// Writes its process id to the file QX_FORK_PID_FILE names, then waits to be killed.
TEST(ForkSubject, Waits) {
  report("waits");
  std::ofstream(std::getenv("QX_FORK_PID_FILE")) << ::getpid() << "\n";
  ::sleep(120);
}
