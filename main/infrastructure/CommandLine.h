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
// Credentials never stay in the working command line, which is logged, handed to the engine
// and to a running instance: the process's arguments and the settings' extra options are read
// as argument vectors by one parser (TakeCredentialArguments) before they are joined, which
// takes "-lsuser", "-lspassword", "-lspasswordfile" and "-password" out with their values and
// the password items out of connection strings (an "-Encyclopedia" value keeps its password in
// memory only, for the open). The planning-tool password may also come from standard input
// ("-lspassword -") or from the first line of a file that only its owner may read or write
// ("-lspasswordfile <file>"), so that scripted runs need not show it to other processes. The
// process's own argument vector loses every credential before any library starts
// (ScrubCredentialArguments, CredentialScrub.h).
#include "main/infrastructure/CommandLineOptions.h"
#include "main/infrastructure/CredentialScrub.h"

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

// gCommandLine := the process command line of `arguments` (without the program's name), a
// blank, and the settings' extra options, each read as an argument vector (the extra options'
// text split by the command-line rules of CommandLineToArgv) whose credentials are taken out
// first, the process's before the settings'. Raises 75 when the password file cannot be used,
// naming the reason.
void BuildWorkingCommandLine(const QStringList& arguments);

// Takes the credentials out of an argument vector before it is joined into a line, into
// commandLineOptions().commandLineCredentials (the first occurrence counts; credentials already
// taken stay):
// "-lsuser", "-lspassword" and "-lspasswordfile" with their values, and "-password" (no option
// of this program) with its value, which is dropped. An option's value is the next argument as
// it stands (quotes and blanks included), unless that is another of these options;
// "-lspassword=X" and an argument "-lspassword X" carry their value in themselves. Connection
// strings lose their password items ("Password", "PWD") in every argument; the first
// "-Encyclopedia" value is kept as given, for the option pass.
void TakeCredentialArguments(QStringList& arguments);

// A value without the password items of its connection string (Password, PWD): of the
// connection string after "UDL=<file>|" (and a leading "ConnectionName=<name>|") of a location,
// else of the whole value; a value without any comes back unchanged. For what is logged or shown
// of an "-Encyclopedia" value.
QString WithoutConnectionPassword(const QString& value);

// The arguments after the program's name as the process was given them: those the scrub kept
// (which it then forgets, their memory cleared), else argv's.
QStringList TakeStartArguments(int argc, char** argv);

// The option pass of start-up: writes its log line, then reads the options from
// "-NoOMStatusChecks" to "-OldPropertyGrid" into the option globals, with their removal
// rules, the Oracle switch of the settings (string 56476) and gOracle2Version.
void ReadCommandLineOptions();
// The options start-up reads after its generation-run check: the minimal-start option
// (string 56318), "-novba", "-noextprjs", "-ExecuteMacroOnStart" and "-ExecuteMacroOnStartArg".
void ReadLateCommandLineOptions();

}  // namespace qx::main
