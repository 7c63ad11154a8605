#pragma once
// The working command line (gCommandLine) and its options.
//
// The working command line is the process command line, a blank, and the extra options of
// the settings (main section, key of string 56317), so options stored there act like typed
// ones. An option is its name followed by a blank or the end of the text, matched without
// regard to case and also at the end of a longer word; a value follows after any number of
// blanks and runs to the next blank, or, when it starts with a double quote, to the next
// double quote (the quotes are not part of it).
//
// The planning-tool credentials never stay in the working command line: "-lsuser" and
// "-lspassword" (every occurrence, with their values) are taken out as the line is made and
// kept in memory only. The password may also come from standard input ("-lspassword -") or
// from the first line of a file that only its owner may read or write
// ("-lspasswordfile <file>"), so that scripted runs need not show it to other processes.
#include <QString>
#include <QStringList>

namespace qx::main {

// True when the option occurs in gCommandLine; with remove, the first occurrence and the
// blank after it are cut out.
bool HasOption(const QString& option, bool remove = false);
// The value after the first occurrence of the option ("" when absent or without a value);
// with remove, the option and its value are cut out (the blank after the value stays).
QString GetOptionValue(const QString& option, bool remove = false);

// The value after the first occurrence of the option in another command line (one handed over
// by a later start), read as GetOptionValue reads the working command line.
QString OptionValueIn(const QString& commandLine, const QString& option);

// The process command line as text: the arguments after the program's name joined by blanks,
// one that holds a blank or a tab, or is empty, in double quotes.
QString ProcessCommandLine(const QStringList& arguments);

// gCommandLine := the process command line of `arguments` (without the program's name and
// the credentials, which TakeCredentialArguments takes first), a blank, and the settings'
// extra options, whose credentials are then taken out of the text. Raises
// 75 when the password file cannot be used, naming the reason.
void BuildWorkingCommandLine(const QStringList& arguments);

// Takes "-lsuser", "-lspassword" and "-lspasswordfile" with their values out of the process's
// arguments before they are joined into a line, into state().commandLineCredentials (the first
// occurrence counts; credentials already taken stay). An option's value is the next argument
// as it stands (quotes and blanks included), unless that is another of the three options;
// "-lspassword=X" and an argument "-lspassword X" carry their value in themselves.
void TakeCredentialArguments(QStringList& arguments);

// Takes "-lsuser", "-lspassword" and "-lspasswordfile" with their values out of gCommandLine
// (every occurrence; the first one counts) into state().commandLineCredentials.
void TakeCredentialOptions();

// Overwrites the value of every "-lspassword" in the process's own argument vector, so that
// the process's command line, as the system shows it to other programs and to the settings
// store, no longer holds it. Call it after the arguments have been copied, before anything
// else reads the vector.
void ScrubPasswordArguments(int argc, char** argv);

// The option pass of start-up: writes its log line, then reads the options from
// "-NoOMStatusChecks" to "-OldPropertyGrid" into the option globals, with their removal
// rules, the Oracle switch of the settings (string 56476) and gOracle2Version.
void ReadCommandLineOptions();
// The options start-up reads after its generation-run check: the minimal-start option
// (string 56318), "-novba", "-noextprjs", "-ExecuteMacroOnStart" and "-ExecuteMacroOnStartArg".
void ReadLateCommandLineOptions();

}  // namespace qx::main
