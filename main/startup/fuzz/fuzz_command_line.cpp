// libFuzzer target: the input split at blanks as the process's argument vector. The credential
// options never reach the working command line made of it, the argument vector's scrub leaves
// no password option's value in the argument area, and option lookups and removals keep to the
// text.
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/ProgramState.h"

#include "platform/com/ComError.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  commandLineOptions().commandLineCredentials = {};
  s.gCommandLine.clear();
  try {
    QStringList arguments = text.split(QLatin1Char(' '));
    TakeCredentialArguments(arguments);
    s.gCommandLine = ProcessCommandLine(arguments);
  } catch (const qx::com::ComError&) {
    // A password file that cannot be used is refused; the options are out all the same.
  }
  check(!HasOption(QStringLiteral("-lsuser")), "-lsuser stayed in the command line");
  check(!HasOption(QStringLiteral("-lspassword")), "-lspassword stayed in the command line");
  check(!HasOption(QStringLiteral("-lspasswordfile")), "-lspasswordfile stayed in the command line");
  check(!HasOption(QStringLiteral("-password")), "-password stayed in the command line");

  // The scrub over the same arguments laid out as the system lays them out: a value given
  // after a password option ("-x-password value") does not stay in the area.
  std::string area = "qxmodeler";
  area.push_back('\0');
  std::vector<std::size_t> starts = {0};
  const QList<QByteArray> words = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split(' ');
  for (const QByteArray& w : words) {
    if (w.contains('\0')) return 0;
    starts.push_back(area.size());
    area.append(w.constData(), std::size_t(w.size()));
    area.push_back('\0');
  }
  std::vector<char*> argv;
  for (std::size_t at : starts) argv.push_back(area.data() + at);
  ScrubCredentialArguments(int(argv.size()), argv.data());
  (void)TakeStartArguments(int(argv.size()), argv.data());
  const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
  // What the system shows: the text up to its NUL when the area's last byte is no NUL (a
  // rewritten line), else the whole area.
  const std::string shown = area.back() != '\0' ? std::string(area.c_str()) : area;
  for (qsizetype i = 0; i + 1 < words.size(); ++i) {
    const QByteArray option = words[i].toLower(), value = words[i + 1];
    // A plain value that the input holds once, after an option whose name ends in "password".
    bool plain = value.size() >= 4 && input.count(value) == 1 && !QByteArray("qxmodeler").contains(value);
    for (char c : value) plain = plain && std::isalnum(static_cast<unsigned char>(c));
    if (!plain || !option.startsWith('-') || !option.endsWith("password") || option.contains('\t')) continue;
    check(shown.find(value.constData()) == std::string::npos, "a password option's value stayed in the argument area");
  }

  for (const char* option : {"-Encyclopedia", "-batchfile", "-WorkspaceID", "-lsexport", "-nomsg", "-"}) {
    const QString name = QString::fromLatin1(option);
    const QString before = s.gCommandLine;
    const bool present = HasOption(name);
    const QString value = GetOptionValue(name, true);
    check(present || (value.isEmpty() && s.gCommandLine == before), "an absent option changed the command line");
    check(s.gCommandLine.size() <= before.size(), "removing an option made the command line longer");
    HasOption(name, true);
  }
  return 0;
}
