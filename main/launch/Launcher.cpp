// The program file qxmodeler: a launcher that links nothing but the C library. Its first act is
// the scrub of the command line's credentials, done before any other library is loaded (the
// program's own libraries and Qt take a noticeable time to load, during which other processes
// could read /proc/<pid>/cmdline). It then loads the program's library from its own folder and
// runs its entry in this same process: the process keeps its id, its program file (which the
// registration and the hand-over name) and its standard streams.
#include "main/infrastructure/CredentialScrub.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

__attribute__((no_sanitize("address", "undefined"))) void scrubBeforeLibraries(int argc, char** argv, char**) {
  qx::main::ScrubCredentialArguments(argc, argv);
}

}  // namespace

// The executable's pre-initialisation array runs before the initialisers of every library.
__attribute__((section(".preinit_array"), used)) static void (*qxScrubBeforeLibraries)(int, char**, char**) =
    scrubBeforeLibraries;

// Exit code of a start that failed before the program ran (the README's exit-code table).
constexpr int kLaunchFailed = 1;

int main(int argc, char** argv) {
  // The run path of this file ($ORIGIN) finds the library beside it.
  void* program = dlopen("libqxmodeler_program.so", RTLD_NOW | RTLD_GLOBAL);
  if (!program) {
    std::fprintf(stderr, "qxmodeler: cannot load the program library: %s\n", dlerror());
    return kLaunchFailed;
  }
  using Entry = int (*)(int, char**, qx::main::ScrubbedArguments);
  const auto entry = reinterpret_cast<Entry>(dlsym(program, "qxmodeler_program_main"));
  if (!entry) {
    std::fprintf(stderr, "qxmodeler: the program library has no entry: %s\n", dlerror());
    return kLaunchFailed;
  }
  return entry(argc, argv, qx::main::ReleaseScrubbedArguments());
}
