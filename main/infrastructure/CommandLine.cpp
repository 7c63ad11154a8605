/*
 * Turns the program's start arguments into one working command line and reads the start-up
 * switches out of it. TakeStartArguments gives the argument list; BuildWorkingCommandLine takes
 * user name and passwords out of it and out of the settings' extra options, then joins both into
 * gCommandLine. HasOption and GetOptionValue search that shared text and can cut out what they
 * find, so the order of lookups matters. The line must be built before ReadCommandLineOptions or
 * ReadLateCommandLineOptions runs, and the first of these uses up the credentials set aside while
 * building it.
 */
#include "main/infrastructure/CommandLine.h"
#include "main/infrastructure/ShellVariant.h"

#include "main/infrastructure/AppObjects.h"
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/CredentialScrub.h"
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

#include <sys/stat.h>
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
  // The blank added to both texts lets an option at the very end match and keeps a short name from
  // matching a longer one: "-allowd" is not found in "-allowdbase". The character before the
  // option is not looked at, so "x-nomsg" counts as "-nomsg".
  return (commandLine + u' ').indexOf(option + u' ', 0, Qt::CaseInsensitive);
}

// Where an option and its value lie in a command line: the option's position (-1 when absent)
// and the value's ends, the quotes around a quoted value not included.
struct OptionValueSpan {
  qsizetype start = -1;
  qsizetype valueStart = 0;
  // One past the value's last character: the index of the closing quote for a quoted value, or the
  // text's length when nothing ends the value earlier.
  qsizetype valueEnd = 0;
};

// Skips the blanks after the option, then reads to the closing quote or the next blank. In
// -batchfile "a b" -x the option starts at 0 and the quote is at 11, so valueStart is 12 and
// valueEnd 15. Without quotes the next word is the value, even one that begins with a dash. An
// option at the end of the line has an empty value.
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

// Does not return, so the checks in readPasswordFile need no return after each. The message
// carries the file's name and the reason, and nothing read from the file.
[[noreturn]] void passwordFileError(const QString& file, const QString& reason) {
  qx::com::raiseError(75, QStringLiteral("The password file %1 %2.").arg(file, reason), QStringLiteral("qxmodeler"));
}

// Strips CR and LF alike, so that either style of line ending gives the same password. Trailing
// blanks stay, as they may belong to it.
QString withoutLineEnd(QString line) {
  while (line.endsWith(u'\n') || line.endsWith(u'\r')) line.chop(1);
  return line;
}

// At the end of the input the line is empty, and the caller still counts that empty password as
// given.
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
  // stat follows symbolic links, so the type, owner and mode tested below are those of the target.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
    passwordFileError(file, QStringLiteral("cannot be found"));
  if (!S_ISREG(info.st_mode)) passwordFileError(file, QStringLiteral("is not a file"));
  if (info.st_uid != ::getuid()) passwordFileError(file, QStringLiteral("does not belong to this user"));
  // The masks cover read, write and execute for group and others: mode 0600 passes, 0640 is
  // refused for the group's read bit.
  if (info.st_mode & (S_IRWXG | S_IRWXO))
    passwordFileError(file, QStringLiteral("may be read or written by other users (allow only its owner: chmod 600)"));
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) passwordFileError(file, QStringLiteral("cannot be read"));
  return withoutLineEnd(QString::fromUtf8(f.readLine()));
}

}  // namespace

// Steps over a leading "ConnectionName=...|" and then a leading "UDL=...|", and has the password
// removed from the rest only. In "ConnectionName=Test|Server=S" the bar is at 19, so the rest
// starts at 20. A prefix without a bar is not stepped over.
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
  // Cuts the option with the one blank after it: in "a -nomsg b" the position is 2, left(2) keeps
  // "a " and mid(9) keeps "b". Only the first occurrence goes.
  if (remove) commandLine = commandLine.left(position) + commandLine.mid(position + option.size() + 1);
  return true;
}

// An absent option and one with an empty value both give an empty text. HasOption tells them
// apart, and must be asked first when remove is set.
QString GetOptionValue(const QString& option, bool remove) {
  const QString s = state().gCommandLine;
  const OptionValueSpan span = optionValueSpan(s, option);
  if (span.start < 0) return QString();
  const QString value = s.mid(span.valueStart, span.valueEnd - span.valueStart);
  if (remove) {
    qsizetype end = span.valueEnd;
    // valueEnd stops at the closing quote, which has to go as well or it would stay behind in the
    // line.
    if (end < s.size() && s.at(end) == u'"') ++end;
    state().gCommandLine = s.left(span.start) + s.mid(end);
  }
  return value;
}

// Reads like GetOptionValue, but from the caller's text; gCommandLine is neither searched nor
// changed.
QString OptionValueIn(const QString& commandLine, const QString& option) {
  const OptionValueSpan span = optionValueSpan(commandLine, option);
  return span.start < 0 ? QString() : commandLine.mid(span.valueStart, span.valueEnd - span.valueStart);
}

// Quotes an argument that is empty or holds a blank or tab, so that optionValueSpan reads it back
// as one value.
QString ProcessCommandLine(const QStringList& arguments) {
  QStringList parts;
  parts.reserve(arguments.size());
  for (const QString& argument : arguments) {
    const bool quote = argument.isEmpty() || argument.contains(u' ') || argument.contains(u'\t');
    parts << (quote ? u'"' + argument + u'"' : argument);
  }
  return parts.join(u' ');
}

// The given arguments come first in both steps: the first credentials found are kept, and a search
// takes the first match in the line, so they win over the settings' extra options. The "x" fills
// the place of the program's name and is dropped by mid(1).
void BuildWorkingCommandLine(const QStringList& arguments) {
  QStringList given = arguments;
  TakeCredentialArguments(given);
  // The settings' extra options are read as arguments too, never as joined text.
  QStringList extra = qx::win::CommandLineToArgv(QStringLiteral("x ") + GetIni(MainSection(), LocalString(56317))).mid(1);
  TakeCredentialArguments(extra);
  state().gCommandLine = ProcessCommandLine(given) + u' ' + ProcessCommandLine(extra);
}

// Removes credential options with their values and sets the first value of each kind aside:
// "-lsuser", "u1", "-nomsg" leaves "-nomsg" and the user u1. The results outlive the call, and a
// later call does not replace them. Raises when the password file is refused.
void TakeCredentialArguments(QStringList& arguments) {
  CommandLineCredentials& credentials = commandLineOptions().commandLineCredentials;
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
  // A removal brings the next argument to index i, so i moves on only past an argument that stays.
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
      // Goes word by word: in "-nomsg -lspassword x" the second word starts at 7, so left(7)
      // trimmed keeps "-nomsg". The rest is dropped, and its value is not used as a credential.
      for (qsizetype start = 0; start < argument.size();) {
        qsizetype end = start;
        while (end < argument.size() && !argument.at(end).isSpace()) ++end;
        if (end > start && isCredentialOption(argument.mid(start, end - start))) {
          kept = argument.left(start).trimmed();
          break;
        }
        start = end + 1;
      }
      // An argument with nothing left is dropped, while one that was empty from the start stays,
      // as it may be the value of the option before it.
      if (kept.isEmpty() && !argument.isEmpty()) {
        arguments.remove(i);
        continue;
      }
      // Any other argument keeps no connection-string password; the first "-Encyclopedia"
      // value is kept whole for the open.
      const QString without = WithoutConnectionPassword(kept);
      // Both forms are stored, so that ReadCommandLineOptions can recognise the shortened value in
      // the line and put the full one in its place.
      if (i > 0 && arguments[i - 1].endsWith(kEncyclopediaOption, Qt::CaseInsensitive) && !credentials.encyclopediaGiven) {
        credentials.encyclopediaGiven = true;
        credentials.encyclopedia = kept;
        credentials.encyclopediaInLine = without;
      }
      arguments[i] = without;
      ++i;
      continue;
    }
    // Removal comes before the choice below, so repeated options and "-password", which no branch
    // stores, leave the list too.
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
  // A password from an earlier call is final; returning here also avoids reading standard input or
  // a password file for nothing.
  if (credentials.passwordGiven) return;
  if (passwordGiven) {
    credentials.passwordGiven = true;
    credentials.password = password == kFromStandardInput ? readPasswordFromStandardInput() : password;
  } else if (passwordFileGiven) {
    // The flag is set only after the read, so a refused file leaves no password marked as given.
    credentials.password = readPasswordFile(passwordFile);
    credentials.passwordGiven = true;
  }
}

// The kept block holds the arguments one after another, each ended by a NUL, so each step goes on
// by the length plus 1. Index 0, the program's name, is skipped in both ways of reading.
QStringList TakeStartArguments(int argc, char** argv) {
  QStringList arguments;
  const ScrubbedArguments kept = ReleaseScrubbedArguments();
  if (kept.given) {
    const char* at = kept.given;
    for (int i = 0; i < kept.count; ++i) {
      const std::size_t n = std::strlen(at);
      if (i > 0) arguments << QString::fromLocal8Bit(at, qsizetype(n));
      at += n + 1;
    }
    // Wiped only after the strings have been copied out; explicit_bzero is used because a plain
    // memset of memory not read again may be optimised away.
    explicit_bzero(kept.given, kept.size);
    return arguments;
  }
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// A true second argument takes the option out of gCommandLine once it is read; the other options
// stay in the line.
void ReadCommandLineOptions() {
  ProgramState& s = state();
  WriteLog(QStringLiteral("Processing the command line options"));
  if (HasOption(QStringLiteral("-NoOMStatusChecks"))) commandLineOptions().gNoOMStatusChecks = true;
  if (HasOption(QStringLiteral("-ToolCheck"))) commandLineOptions().gToolCheck = true;
  if (HasOption(QStringLiteral("-ExportMacro"), true)) commandLineOptions().gExportMacro = true;
  if (HasOption(QStringLiteral("-QAReporting"))) commandLineOptions().gQAReporting = true;
  commandLineOptions().gWorkspacesOn = !HasOption(QStringLiteral("-WSOff"));
  if (HasOption(QStringLiteral("-RWQXMacros"), true)) commandLineOptions().gRWQXMacros = true;
  if (HasOption(QStringLiteral("-VTQtesting"), true)) commandLineOptions().gVTQTesting = true;
  commandLineOptions().gEncyclopediaOption = GetOptionValue(kEncyclopediaOption, true);
  // The working line holds the value without its password: the value as given is used.
  if (commandLineOptions().commandLineCredentials.encyclopediaGiven &&
      commandLineOptions().gEncyclopediaOption == commandLineOptions().commandLineCredentials.encyclopediaInLine)
    commandLineOptions().gEncyclopediaOption = commandLineOptions().commandLineCredentials.encyclopedia;
  commandLineOptions().gWorkspaceIDOption =
      qx::vb::CInt(qx::vb::Val(GetOptionValue(QStringLiteral("-WorkspaceID"), true)));
  // Only the options switch the reduced shell's Oracle flag on.
  if (!reducedShell()) {
    // The setting can only switch the flag on, and only with exactly "T"; the command-line options
    // further down can still set it.
    const QString oracleSwitch =
        qx::vb::CStr(qx::com::call(QXDUtilsVBObject(), "QXDUtilsVB_ReadSetting",
                                   {QString(), MainSection(), LocalString(56476), QStringLiteral("F")}));
    if (oracleSwitch == u"T") commandLineOptions().gOracle2 = true;
  }
  if (HasOption(QStringLiteral("-nomsg"), true)) commandLineOptions().gNoEngineMessages = true;
  if (HasOption(QStringLiteral("-timing"))) commandLineOptions().gTiming = true;
  // Asked without removal, because the next line needs the option in place to find its value and
  // then removes both.
  if (HasOption(QStringLiteral("-batchfile"))) commandLineOptions().gRunBatchFile = true;
  commandLineOptions().gBatchFile = GetOptionValue(QStringLiteral("-batchfile"), true);
  if (HasOption(QStringLiteral("-macrogen"), true)) {
    commandLineOptions().gMacroGen = true;
    commandLineOptions().gRWQXMacros = true;
  }
  if (HasOption(QStringLiteral("-ddlgen"), true)) commandLineOptions().gDDLGen = true;
  if (HasOption(QStringLiteral("-fulldetails"), true)) {
    s.gDetailKnownOnly = false;
    s.gDetailFormatted = false;
  }
  // Both spellings are asked for, since a search for the shorter one does not find the longer.
  if (HasOption(QStringLiteral("-allowd")) || HasOption(QStringLiteral("-allowdbase")))
    commandLineOptions().gAllowDBase = true;
  if (HasOption(QStringLiteral("-oracle2")) || HasOption(QStringLiteral("-oracle2version")))
    commandLineOptions().gOracle2 = true;
  commandLineOptions().gOracle2Version = true;
  if (HasOption(QStringLiteral("-menutest"), true)) commandLineOptions().gMenuTest = true;
  if (HasOption(QStringLiteral("-autoloadgen"))) commandLineOptions().gAutoLoadGen = true;
  if (HasOption(QStringLiteral("-permmapgen"), true)) commandLineOptions().gPermMapGen = true;
  // Export wins when both options are given, and the import option is then not looked at.
  if (HasOption(QStringLiteral("-lsexport"))) {
    commandLineOptions().gLSExport = true;
    commandLineOptions().gLSProfile = GetOptionValue(QStringLiteral("-lsexport"));
    commandLineOptions().gLSAutomation = true;
  } else if (HasOption(QStringLiteral("-lsimport"))) {
    commandLineOptions().gLSImport = true;
    commandLineOptions().gLSProfile = GetOptionValue(QStringLiteral("-lsimport"));
    commandLineOptions().gLSAutomation = true;
  }
  // The credentials left the working command line when it was made.
  CommandLineCredentials& credentials = commandLineOptions().commandLineCredentials;
  // A password counts only together with a user name; one given alone is dropped by the reset
  // below.
  if (credentials.userGiven) {
    commandLineOptions().gLSUser = credentials.user;
    commandLineOptions().gLSAutomation = true;
    // The reduced shell runs no planning tool: it keeps no password.
    if (credentials.passwordGiven && !reducedShell()) commandLineOptions().gLSPassword = credentials.password;
  }
  // Must follow the uses of the encyclopedia value and the user above. A second run of this
  // function would find no credentials.
  credentials = CommandLineCredentials{};
  commandLineOptions().gUniformSelection = !HasOption(QStringLiteral("-NoUniform"));
  if (HasOption(QStringLiteral("-OldPropertyGrid"))) commandLineOptions().gOldPropertyGrid = true;
}

void ReadLateCommandLineOptions() {
  CommandLineOptions& s = commandLineOptions();
  if (HasOption(LocalString(56318), true)) s.gMinimalStart = true;
  if (HasOption(QStringLiteral("-novba"))) s.gNoVBA = true;
  if (HasOption(QStringLiteral("-noextprjs"))) s.gNoExtProjects = true;
  // The order of these two does not matter: the search needs a blank after the name, so this one
  // does not stop at "-ExecuteMacroOnStartArg".
  s.gStartupMacro = GetOptionValue(QStringLiteral("-ExecuteMacroOnStart"), true);
  s.gStartupMacroArg = GetOptionValue(QStringLiteral("-ExecuteMacroOnStartArg"), true);
}

}  // namespace qx::main
