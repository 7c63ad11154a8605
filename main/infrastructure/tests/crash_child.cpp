// A program that installs the crash safety net and then crashes on purpose, for the crash
// tests:
//   qxmain_crash_child segv | abort | segv-unlogged | segv-wrecked-stack
// installs the net (in the environment of the test that runs it), records three trace lines
// (none for segv-unlogged) and crashes with a null write, abort() or a write through a wrecked
// stack pointer. The handler then starts this same program as the
// crash report process:
//   qxmain_crash_child --crash-report <report> --rolling-log <log> ...
// which, standing in for the real one, writes its arguments one per line into the file that
// $QX_CRASH_RECORD names and leaves the files alone.
#include "main/infrastructure/EceptionHandling.h"

#include "platform/com/ComError.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

// The deliberate fault; the sanitizer build must let it reach the signal handler as a real
// segmentation fault instead of reporting it and exiting.
__attribute__((no_sanitize("undefined", "address"), noinline)) void storeThroughNull() {
  volatile int* nowhere = nullptr;
  *nowhere = 42;
}

// A fault with the stack pointer wrecked (a stack the unwinder cannot walk): the handler's
// backtrace faults again while it reports.
__attribute__((no_sanitize("undefined", "address"), noinline)) void faultOnAWreckedStack() {
#if defined(__x86_64__)
  asm volatile("movq $16, %%rsp\n\tmovq $0, (%%rsp)" ::: "memory");
#else
  storeThroughNull();
#endif
}

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--crash-report") == 0) {
    QFile record(qEnvironmentVariable("QX_CRASH_RECORD"));
    if (!record.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    for (int i = 0; i < argc; ++i) record.write(QByteArray(argv[i]) + '\n');
    return 0;
  }
  if (argc < 2) return 2;
  // No core file for a crash made on purpose.
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);

  QCoreApplication app(argc, argv);
  try {
    qx::main::InstallExceptionHandling();
  } catch (const qx::com::ComError& e) {
    std::fprintf(stderr, "crash_child: %s\n", e.what());
    return 3;
  }
  if (std::strcmp(argv[1], "segv-unlogged") != 0) {
    qx::main::AddToRollingLog(QStringLiteral("first line"), 257);
    qx::main::AddToRollingLog(QStringLiteral("zweite Zeile \u00e4\u00f6\u00fc"), 513);
    qx::main::AddToRollingLog(QStringLiteral("third line"), 258);
  }

  if (std::strcmp(argv[1], "segv-wrecked-stack") == 0) {
    faultOnAWreckedStack();
  } else if (std::strncmp(argv[1], "segv", 4) == 0) {
    storeThroughNull();
  } else if (std::strcmp(argv[1], "abort") == 0) {
    std::abort();
  }
  return 4;
}
