// libFuzzer target: the input as the working command line. The credential options never stay
// in it once they are taken out, and option lookups and removals keep to the text.
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace qx::main;

namespace {

void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  ProgramState& s = state();
  s.commandLineCredentials = {};
  s.gCommandLine = text;
  try {
    TakeCredentialOptions();
  } catch (const qx::com::ComError&) {
    // A password file that cannot be used is refused; the options are out all the same.
  }
  check(!HasOption(QStringLiteral("-lsuser")), "-lsuser stayed in the command line");
  check(!HasOption(QStringLiteral("-lspassword")), "-lspassword stayed in the command line");
  check(!HasOption(QStringLiteral("-lspasswordfile")), "-lspasswordfile stayed in the command line");
  check(s.gCommandLine.size() <= text.size(), "taking options out made the command line longer");

  for (const char* option : {"-Encyclopedia", "-batchfile", "-WorkspaceID", "-lsexport", "-nomsg", "-"}) {
    const QString name = QString::fromLatin1(option);
    const QString before = s.gCommandLine;
    const bool present = HasOption(name);
    const QString value = GetOptionValue(name, true);
    check(present || (value.isEmpty() && s.gCommandLine == before), "an absent option changed the command line");
    check(s.gCommandLine.size() <= before.size(), "removing an option made the command line longer");
    HasOption(name, true);
  }
  (void)ProcessCommandLine(text.split(QLatin1Char(' ')));
  return 0;
}
