#include "main/infrastructure/CommandLine.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/Logging.h"
#include "main/infrastructure/MainStrings.h"
#include "main/infrastructure/ProgramState.h"
#include "main/infrastructure/SettingsAccess.h"

#include "platform/ado/ConnectString.h"
#include "platform/com/ComError.h"
#include "platform/vb/Conversions.h"
#include "platform/com/Dispatch.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"

#include <QFile>

#include <cstddef>
#include <cstring>
#include <iostream>
#include <string>

#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qx::main {
namespace {

const QString kUserOption = QStringLiteral("-lsuser");
const QString kPasswordOption = QStringLiteral("-lspassword");
const QString kPasswordFileOption = QStringLiteral("-lspasswordfile");
// No option of this program, but a password all the same: it never reaches the working line.
const QString kOtherPasswordOption = QStringLiteral("-password");
const QString kEncyclopediaOption = QStringLiteral("-Encyclopedia");
// A password given as this value is read from standard input.
const QString kFromStandardInput = QStringLiteral("-");

// Position (from 0) of the option followed by a blank in the command line followed by a blank.
qsizetype optionPosition(const QString& commandLine, const QString& option) {
  if (option.isEmpty()) return -1;  // an empty name is no option
  return (commandLine + u' ').indexOf(option + u' ', 0, Qt::CaseInsensitive);
}

// Where an option and its value lie in a command line: the option's position (-1 when absent)
// and the value's ends, the quotes around a quoted value not included.
struct OptionValueSpan {
  qsizetype start = -1;
  qsizetype valueStart = 0;
  qsizetype valueEnd = 0;
};

OptionValueSpan optionValueSpan(const QString& s, const QString& option) {
  OptionValueSpan span;
  span.start = optionPosition(s, option);
  if (span.start < 0) return span;
  qsizetype i = span.start + option.size();
  while (i < s.size() && s.at(i) == u' ') ++i;
  span.valueStart = i;
  if (i < s.size() && s.at(i) == u'"') {
    span.valueStart = ++i;
    while (i < s.size() && s.at(i) != u'"') ++i;
  } else {
    while (i < s.size() && s.at(i) != u' ') ++i;
  }
  span.valueEnd = i;
  return span;
}

[[noreturn]] void passwordFileError(const QString& file, const QString& reason) {
  qx::com::raiseError(75, QStringLiteral("The password file %1 %2.").arg(file, reason), QStringLiteral("qxmodeler"));
}

QString withoutLineEnd(QString line) {
  while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
  return line;
}

QString readPasswordFromStandardInput() {
  std::string line;
  std::getline(std::cin, line);
  return withoutLineEnd(QString::fromStdString(line));
}

// The first line of a regular file that belongs to this user and that nobody else may read or
// write; anything else is refused, so that a password is never taken from an exposed file.
QString readPasswordFile(const QString& file) {
  const QString path = qx::win::toDiskPath(file);
  struct stat info {};
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
    passwordFileError(file, QStringLiteral("cannot be found"));
  if (!S_ISREG(info.st_mode)) passwordFileError(file, QStringLiteral("is not a file"));
  if (info.st_uid != ::getuid()) passwordFileError(file, QStringLiteral("does not belong to this user"));
  if (info.st_mode & (S_IRWXG | S_IRWXO))
    passwordFileError(file, QStringLiteral("may be read or written by other users (allow only its owner: chmod 600)"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) passwordFileError(file, QStringLiteral("cannot be read"));
  return withoutLineEnd(QString::fromUtf8(f.readLine()));
}

}  // namespace

QString WithoutConnectionPassword(const QString& value) {
  qsizetype from = 0;
  if (value.startsWith(QLatin1String("ConnectionName="), Qt::CaseInsensitive)) {
    const qsizetype bar = value.indexOf(u'|');
    if (bar >= 0) from = bar + 1;
  }
  if (QStringView(value).mid(from).startsWith(QLatin1String("UDL="), Qt::CaseInsensitive)) {
    const qsizetype bar = value.indexOf(u'|', from);
    if (bar >= 0) from = bar + 1;
  }
  const QString connection = value.mid(from);
  const QString without = qx::ado::ConnectString::withoutPassword(connection);
  return without == connection ? value : value.left(from) + without;
}

bool HasOption(const QString& option, bool remove) {
  QString& commandLine = state().gCommandLine;
  const qsizetype position = optionPosition(commandLine, option);
  if (position < 0) return false;
  if (remove) commandLine = commandLine.left(position) + commandLine.mid(position + option.size() + 1);
  return true;
}

QString GetOptionValue(const QString& option, bool remove) {
  const QString s = state().gCommandLine;
  const OptionValueSpan span = optionValueSpan(s, option);
  if (span.start < 0) return QString();
  const QString value = s.mid(span.valueStart, span.valueEnd - span.valueStart);
  if (remove) {
    qsizetype end = span.valueEnd;
    if (end < s.size() && s.at(end) == u'"') ++end;
    state().gCommandLine = s.left(span.start) + s.mid(end);
  }
  return value;
}

QString OptionValueIn(const QString& commandLine, const QString& option) {
  const OptionValueSpan span = optionValueSpan(commandLine, option);
  return span.start < 0 ? QString() : commandLine.mid(span.valueStart, span.valueEnd - span.valueStart);
}

QString ProcessCommandLine(const QStringList& arguments) {
  QStringList parts;
  parts.reserve(arguments.size());
  for (const QString& argument : arguments) {
    const bool quote = argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t');
    parts << (quote ? u'"' + argument + u'"' : argument);
  }
  return parts.join(u' ');
}

void BuildWorkingCommandLine(const QStringList& arguments) {
  QStringList given = arguments;
  TakeCredentialArguments(given);
  // The settings' extra options are read as arguments too, never as joined text.
  QStringList extra = qx::win::CommandLineToArgv(QStringLiteral("x ") + GetIni(MainSection(), LocalString(56317))).mid(1);
  TakeCredentialArguments(extra);
  state().gCommandLine = ProcessCommandLine(given) + u' ' + ProcessCommandLine(extra);
}

void TakeCredentialArguments(QStringList& arguments) {
  CommandLineCredentials& credentials = state().commandLineCredentials;
  // Longest first: "-lspasswordfile" also starts with "-lspassword".
  const QString options[] = {kPasswordFileOption, kPasswordOption, kOtherPasswordOption, kUserOption};
  // As in the working command line, an option may end a longer word ("x-lspassword").
  const auto isCredentialOption = [&](const QString& argument) {
    for (const QString& o : options)
      if (argument.endsWith(o, Qt::CaseInsensitive) || argument.startsWith(o + u'=', Qt::CaseInsensitive)) return true;
    return false;
  };
  QString password, passwordFile, user;
  bool passwordGiven = false, passwordFileGiven = false, userGiven = false;
  for (qsizetype i = 0; i < arguments.size();) {
    const QString argument = arguments[i];
    const QString* option = nullptr;
    QString value;
    qsizetype taken = 1;
    for (const QString& o : options) {
      if (argument.endsWith(o, Qt::CaseInsensitive)) {
        // The next argument is the value, whatever it holds, unless it is another credential
        // option (then this one has no value).
        if (i + 1 < arguments.size() && !isCredentialOption(arguments[i + 1])) {
          value = arguments[i + 1];
          taken = 2;
        }
      } else if (argument.startsWith(o + u'=', Qt::CaseInsensitive) || argument.startsWith(o + u' ', Qt::CaseInsensitive)) {
        // "-lspassword=X", or option and value in one argument.
        value = argument.mid(o.size() + 1).trimmed();
      } else {
        continue;
      }
      option = &o;
      break;
    }
    if (!option) {
      // An argument that holds one of the options among its words ("-nomsg -lspassword x"
      // given as one argument) keeps what stands before it.
      QString kept = argument;
      for (qsizetype start = 0; start < argument.size();) {
        qsizetype end = start;
        while (end < argument.size() && !argument.at(end).isSpace()) ++end;
        if (end > start && isCredentialOption(argument.mid(start, end - start))) {
          kept = argument.left(start).trimmed();
          break;
        }
        start = end + 1;
      }
      if (kept.isEmpty() && !argument.isEmpty()) {
        arguments.remove(i);
        continue;
      }
      // Any other argument keeps no connection-string password; the first "-Encyclopedia"
      // value is kept whole for the open.
      const QString without = WithoutConnectionPassword(kept);
      if (i > 0 && arguments[i - 1].endsWith(kEncyclopediaOption, Qt::CaseInsensitive) && !credentials.encyclopediaGiven) {
        credentials.encyclopediaGiven = true;
        credentials.encyclopedia = kept;
        credentials.encyclopediaInLine = without;
      }
      arguments[i] = without;
      ++i;
      continue;
    }
    arguments.remove(i, taken);
    if (*option == kUserOption && !userGiven) {
      userGiven = true;
      user = value;
    } else if (*option == kPasswordOption && !passwordGiven) {
      passwordGiven = true;
      password = value;
    } else if (*option == kPasswordFileOption && !passwordFileGiven) {
      passwordFileGiven = true;
      passwordFile = value;
    }
  }
  if (userGiven && !credentials.userGiven) {
    credentials.userGiven = true;
    credentials.user = user;
  }
  if (credentials.passwordGiven) return;
  if (passwordGiven) {
    credentials.passwordGiven = true;
    credentials.password = password == kFromStandardInput ? readPasswordFromStandardInput() : password;
  } else if (passwordFileGiven) {
    credentials.password = readPasswordFile(passwordFile);
    credentials.passwordGiven = true;
  }
}

// ---- the argument vector's scrub ---------------------------------------------------------------
// It runs before the process's libraries have initialised, the sanitizers' run time among them
// in their builds: plain loops over bytes, nothing that needs initialisation, no library call
// but the system-call entry, and no instrumentation.

#define QX_BEFORE_LIBRARIES __attribute__((no_sanitize("address", "undefined")))

namespace {

// The arguments as given, kept by the scrub for TakeStartArguments: one text with each
// argument's NUL.
char* g_startArguments = nullptr;
std::size_t g_startArgumentsSize = 0;
int g_startArgumentCount = 0;

constexpr char kMask[] = "***";
constexpr std::size_t kMaskSize = sizeof kMask - 1;

QX_BEFORE_LIBRARIES char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

QX_BEFORE_LIBRARIES std::size_t textLength(const char* s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

// Whether s[from, from + length of word) is the word (lower case), without regard to case.
QX_BEFORE_LIBRARIES bool wordAt(const char* s, std::size_t size, std::size_t from, const char* word) {
  for (std::size_t k = 0; word[k]; ++k)
    if (from + k >= size || lowerAscii(s[from + k]) != word[k]) return false;
  return true;
}

QX_BEFORE_LIBRARIES bool isBlankByte(char c) { return c == ' ' || c == '\t'; }

// Marks the bytes [from, to) of an argument as secret.
QX_BEFORE_LIBRARIES void markSecret(char* secret, std::size_t from, std::size_t to) {
  for (std::size_t k = from; k < to; ++k) secret[k] = 1;
}

// Whether the word that ends at `end` (exclusive) of s is an option whose name ends in
// "password": the word starts with '-' and its last eight characters are "password".
QX_BEFORE_LIBRARIES bool passwordOptionEndsAt(const char* s, std::size_t end) {
  constexpr std::size_t kWord = 8;  // "password"
  if (end < kWord + 1 || !wordAt(s, end, end - kWord, "password")) return false;
  std::size_t start = end - kWord;
  while (start > 0 && !isBlankByte(s[start - 1])) --start;
  return s[start] == '-';
}

// Marks the secret bytes of one argument (its length n): the value of a password option given
// in the argument itself ("-lspassword=X", "-lspassword X"), and the values of a connection
// string's "Password" and "PWD" items. Returns whether it marked any.
QX_BEFORE_LIBRARIES bool markArgument(const char* s, std::size_t n, char* secret) {
  bool marked = false;
  for (std::size_t k = 0; k < n; ++k) {
    if ((s[k] == '=' || isBlankByte(s[k])) && passwordOptionEndsAt(s, k) && k + 1 < n) {
      markSecret(secret, k + 1, n);
      return true;
    }
  }
  // Connection-string items: a key up to "=", a value up to ";" (or "|", which separates the
  // parts of a location, for keys other than the password's), or in quotes, in which a doubled
  // quote stands for itself.
  std::size_t at = 0;
  while (at < n) {
    std::size_t key = at;
    while (key < n && isBlankByte(s[key])) ++key;
    std::size_t equals = key;
    while (equals < n && s[equals] != '=' && s[equals] != ';' && s[equals] != '|') ++equals;
    if (equals >= n) break;
    if (s[equals] != '=') {
      at = equals + 1;
      continue;
    }
    std::size_t keyEnd = equals;
    while (keyEnd > key && isBlankByte(s[keyEnd - 1])) --keyEnd;
    const bool isPassword = (keyEnd - key == 8 && wordAt(s, n, key, "password")) ||
                            (keyEnd - key == 3 && wordAt(s, n, key, "pwd"));
    std::size_t value = equals + 1;
    while (value < n && isBlankByte(s[value])) ++value;
    std::size_t end = value;
    if (value < n && (s[value] == '"' || s[value] == '\'')) {
      const char quote = s[value];
      end = value + 1;
      while (end < n) {
        if (s[end] == quote) {
          if (end + 1 < n && s[end + 1] == quote) {
            end += 2;
            continue;
          }
          ++end;
          break;
        }
        ++end;
      }
      while (end < n && s[end] != ';') ++end;  // what follows a closing quote belongs to it
    } else {
      while (end < n && s[end] != ';' && (isPassword || s[end] != '|')) ++end;
    }
    if (isPassword && end > value) {
      markSecret(secret, value, end);
      marked = true;
    }
    at = end + 1;
  }
  return marked;
}

// Copies an argument with each run of secret bytes as the mask; returns the length written.
QX_BEFORE_LIBRARIES std::size_t writeMasked(const char* s, const char* secret, std::size_t n, char* to) {
  std::size_t w = 0;
  for (std::size_t k = 0; k < n;) {
    if (secret[k]) {
      for (std::size_t m = 0; m < kMaskSize; ++m) to[w++] = kMask[m];
      while (k < n && secret[k]) ++k;
    } else {
      to[w++] = s[k++];
    }
  }
  return w;
}

// Marks the secret bytes of every argument after the program's name into secret (one byte per
// byte of the argument area, the NULs included); returns whether there was any.
QX_BEFORE_LIBRARIES bool markArguments(int argc, char** argv, char* secret) {
  bool any = false;
  std::size_t offset = 0;
  for (int i = 0; i < argc; ++i) {
    const std::size_t n = textLength(argv[i]);
    if (i > 0) {
      // The value of a password option given as the next argument ("-" reads standard input).
      if (passwordOptionEndsAt(argv[i - 1], textLength(argv[i - 1])) && n > 0 && !(n == 1 && argv[i][0] == '-')) {
        markSecret(secret + offset, 0, n);
        any = true;
      }
      if (markArgument(argv[i], n, secret + offset)) any = true;
    }
    offset += n + 1;
  }
  return any;
}

}  // namespace

QX_BEFORE_LIBRARIES void ScrubCredentialArguments(int argc, char** argv) noexcept {
  if (argc < 2 || !argv || !argv[0]) return;
  // The argument area: the arguments one after another, each with its NUL.
  char* const area = argv[0];
  std::size_t size = 0;
  bool contiguous = true;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != area + size) contiguous = false;
    size += textLength(argv[i]) + 1;
  }
  // One mapping: the arguments as given, the secret marks, the masked arguments (a mask is at
  // most three bytes longer than what it stands for).
  const std::size_t total = size + size + size * (kMaskSize + 1);
  // By the system call itself: the library's entry may be a sanitizer's, not initialised yet.
  void* const mapped = reinterpret_cast<void*>(::syscall(SYS_mmap, static_cast<void*>(nullptr), total,
                                                         long(PROT_READ | PROT_WRITE), long(MAP_PRIVATE | MAP_ANONYMOUS),
                                                         -1L, 0L));
  if (mapped == MAP_FAILED) return;
  char* const given = static_cast<char*>(mapped);
  char* const secret = given + size;
  char* const masked = secret + size;
  if (!markArguments(argc, argv, secret)) {
    ::syscall(SYS_munmap, mapped, total);
    return;
  }

  std::size_t offset = 0;
  std::size_t written = 0;
  for (int i = 0; i < argc; ++i) {
    const std::size_t n = textLength(argv[i]);
    for (std::size_t k = 0; k <= n; ++k) given[offset + k] = argv[i][k];
    written += writeMasked(argv[i], secret + offset, n, masked + written);
    masked[written++] = 0;
    if (!contiguous)
      for (std::size_t k = 0; k < n; ++k)
        if (secret[offset + k]) argv[i][k] = '*';  // each in its place: its length stays
    offset += n + 1;
  }
  if (contiguous) {
    // The area becomes one text: the masked arguments with blanks between them, its NUL, and
    // blanks to the area's last byte, which is not NUL. The system then shows the text up to
    // its NUL (the form of a rewritten command line), whose length says nothing of the values;
    // a text that would not fit is cut.
    std::size_t w = 0;
    for (std::size_t k = 0; k + 1 < written && w + 2 < size; ++k) area[w++] = masked[k] ? masked[k] : ' ';
    area[w++] = 0;
    while (w < size) area[w++] = ' ';
  }
  // argv points at the masked copies from now on.
  std::size_t at = 0;
  for (int i = 0; i < argc; ++i) {
    argv[i] = masked + at;
    at += textLength(masked + at) + 1;
  }
  for (std::size_t k = 0; k < size; ++k) secret[k] = 0;
  g_startArguments = given;
  g_startArgumentsSize = size;
  g_startArgumentCount = argc;
}

QStringList TakeStartArguments(int argc, char** argv) {
  QStringList arguments;
  if (g_startArguments) {
    const char* at = g_startArguments;
    for (int i = 0; i < g_startArgumentCount; ++i) {
      const std::size_t n = std::strlen(at);
      if (i > 0) arguments << QString::fromLocal8Bit(at, qsizetype(n));
      at += n + 1;
    }
    explicit_bzero(g_startArguments, g_startArgumentsSize);
    g_startArguments = nullptr;
    g_startArgumentsSize = 0;
    g_startArgumentCount = 0;
    return arguments;
  }
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void ReadCommandLineOptions() {
  ProgramState& s = state();
  WriteLog(QStringLiteral("Processing the command line options"));
  if (HasOption(QStringLiteral("-NoOMStatusChecks"))) s.gNoOMStatusChecks = true;
  if (HasOption(QStringLiteral("-ToolCheck"))) s.gToolCheck = true;
  if (HasOption(QStringLiteral("-ExportMacro"), true)) s.gExportMacro = true;
  if (HasOption(QStringLiteral("-QAReporting"))) s.gQAReporting = true;
  s.gWorkspacesOn = !HasOption(QStringLiteral("-WSOff"));
  if (HasOption(QStringLiteral("-RWQXMacros"), true)) s.gRWQXMacros = true;
  if (HasOption(QStringLiteral("-VTQtesting"), true)) s.gVTQTesting = true;
  s.gEncyclopediaOption = GetOptionValue(kEncyclopediaOption, true);
  // The working line holds the value without its password: the value as given is used.
  if (s.commandLineCredentials.encyclopediaGiven &&
      s.gEncyclopediaOption == s.commandLineCredentials.encyclopediaInLine)
    s.gEncyclopediaOption = s.commandLineCredentials.encyclopedia;
  s.gWorkspaceIDOption = qx::vb::CInt(qx::vb::Val(GetOptionValue(QStringLiteral("-WorkspaceID"), true)));
  const QString oracleSwitch =
      qx::vb::CStr(qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSetting",
                                 {QString(), MainSection(), LocalString(56476), QStringLiteral("F")}));
  if (oracleSwitch == u"T") s.gOracle2 = true;
  if (HasOption(QStringLiteral("-nomsg"), true)) s.gNoEngineMessages = true;
  if (HasOption(QStringLiteral("-timing"))) s.gTiming = true;
  if (HasOption(QStringLiteral("-batchfile"))) s.gRunBatchFile = true;
  s.gBatchFile = GetOptionValue(QStringLiteral("-batchfile"), true);
  if (HasOption(QStringLiteral("-macrogen"), true)) {
    s.gMacroGen = true;
    s.gRWQXMacros = true;
  }
  if (HasOption(QStringLiteral("-ddlgen"), true)) s.gDDLGen = true;
  if (HasOption(QStringLiteral("-fulldetails"), true)) {
    s.gDetailKnownOnly = false;
    s.gDetailFormatted = false;
  }
  if (HasOption(QStringLiteral("-allowd")) || HasOption(QStringLiteral("-allowdbase"))) s.gAllowDBase = true;
  if (HasOption(QStringLiteral("-oracle2")) || HasOption(QStringLiteral("-oracle2version"))) s.gOracle2 = true;
  s.gOracle2Version = true;
  if (HasOption(QStringLiteral("-menutest"), true)) s.gMenuTest = true;
  if (HasOption(QStringLiteral("-autoloadgen"))) s.gAutoLoadGen = true;
  if (HasOption(QStringLiteral("-permmapgen"), true)) s.gPermMapGen = true;
  if (HasOption(QStringLiteral("-lsexport"))) {
    s.gLSExport = true;
    s.gLSProfile = GetOptionValue(QStringLiteral("-lsexport"));
    s.gLSAutomation = true;
  } else if (HasOption(QStringLiteral("-lsimport"))) {
    s.gLSImport = true;
    s.gLSProfile = GetOptionValue(QStringLiteral("-lsimport"));
    s.gLSAutomation = true;
  }
  // The credentials left the working command line when it was made.
  CommandLineCredentials& credentials = s.commandLineCredentials;
  if (credentials.userGiven) {
    s.gLSUser = credentials.user;
    s.gLSAutomation = true;
    if (credentials.passwordGiven) s.gLSPassword = credentials.password;
  }
  credentials = CommandLineCredentials{};
  s.gUniformSelection = !HasOption(QStringLiteral("-NoUniform"));
  if (HasOption(QStringLiteral("-OldPropertyGrid"))) s.gOldPropertyGrid = true;
}

void ReadLateCommandLineOptions() {
  ProgramState& s = state();
  if (HasOption(LocalString(56318), true)) s.gMinimalStart = true;
  if (HasOption(QStringLiteral("-novba"))) s.gNoVBA = true;
  if (HasOption(QStringLiteral("-noextprjs"))) s.gNoExtProjects = true;
  s.gStartupMacro = GetOptionValue(QStringLiteral("-ExecuteMacroOnStart"), true);
  s.gStartupMacroArg = GetOptionValue(QStringLiteral("-ExecuteMacroOnStartArg"), true);
}

}  // namespace qx::main
