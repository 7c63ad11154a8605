// A dynamic linker's audit library (LD_AUDIT), for the credential tests: when the program's
// first library that is not the C library's loads (its own, Qt's: the loading that takes its
// time), it copies what the system then shows as the process's command line
// (/proc/self/cmdline) into the file $QX_CMDLINE_PROBE, unless that file exists already. Built
// without instrumentation: it runs in the linker's own namespace, before any run time starts.
#include <link.h>

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

bool isBaseLibrary(const char* name) {
  // The objects every program starts with: itself (""), the linker, the kernel's, the C library.
  const char* base = std::strrchr(name, '/');
  base = base ? base + 1 : name;
  if (!*base) return true;
  static const char* const kBase[] = {"ld-linux", "linux-vdso", "libc.so",      "libdl.so",
                                      "libm.so",  "libpthread.so", "libgcc_s.so", "libstdc++.so"};
  for (const char* prefix : kBase)
    if (std::strncmp(base, prefix, std::strlen(prefix)) == 0) return true;
  return false;
}

void recordCommandLine() {
  const char* out = std::getenv("QX_CMDLINE_PROBE");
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

extern "C" unsigned int la_version(unsigned int) { return LAV_CURRENT; }

extern "C" unsigned int la_objopen(struct link_map* map, Lmid_t, uintptr_t*) {
  if (map && map->l_name && !isBaseLibrary(map->l_name)) recordCommandLine();
  return 0;
}
