// Preloaded into the program by the credential tests (LD_PRELOAD): as the first libraries
// initialise, after the executable's own pre-initialisation, it copies what the system shows as
// the process's command line (/proc/self/cmdline) into the file $QX_CMDLINE_PROBE, unless that
// file exists already, and takes itself out of the environment that children inherit.
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

__attribute__((constructor)) void recordCommandLine() {
  const char* out = std::getenv("QX_CMDLINE_PROBE");
  ::unsetenv("LD_PRELOAD");
  if (!out) return;
  const int in = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  const int file = ::open(out, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file >= 0) {
    char buffer[4096];
    for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) > 0;)
      if (::write(file, buffer, std::size_t(n)) != n) break;
    ::close(file);
  }
  ::close(in);
}

}  // namespace
