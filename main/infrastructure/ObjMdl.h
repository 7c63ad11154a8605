#pragma once
// The conventions the automation object model shares: how engine failures and the members'
// own failures reach automation clients as COM errors, and the small text rules for flag
// values, quoted names, XML text and replacing. The numbers and sources raised here are what
// macros and add-ins see.
//
// Error numbers (COM object-error base 0x80040000):
//   engine result code c != 0       0x80040000 + 4096 + c (wrapping)   source string 351,
//                                   description string 352 + " (c)"
//   member error n, 0 <= n <= 65535  n | 0x80040000                    source <55024>.<member>
//   member error with upper half 0x8004   n unchanged                   source <55024>.<member>
//   any other member error           -1, description string 353 (the caller's is dropped)
#include <QString>

namespace qx::main {

// The number a member error n is raised as (see the table above).
qint32 MemberErrorNumber(qint32 number);
// The number an engine result code c (not 0) is raised as.
qint32 ImfErrorNumber(qint32 resultCode);

// Does nothing for 0; otherwise raises the engine error of the table.
void CheckImfResult(qint32 resultCode);

// Raises a member's error. `memberName` is class and member ("Diagram.GetProperty"). A
// failing string lookup raises its own error instead.
[[noreturn]] void RaiseError(qint32 number, const QString& memberName, const QString& description);

// True exactly for "T", "1" and "-1" (case-sensitive).
bool IsTrueText(const QString& text);

// The name in double quotes when it needs them. The rule is chosen once per run from
// "RevertQuotingChange" in the section "Modelhall": "Y" (any case) keeps the old rule (a name
// with one of 21 special characters is quoted, a name already in quotes is left alone);
// otherwise QXUtilities' QXQuoteIfNeeded decides, blanks not quoted.
QString QuoteNameIfNeeded(const QString& name);
// The text between a first and last double quote (one pair only); anything else unchanged.
QString UnquoteName(const QString& text);

// How often `find` occurs in `text`, ignoring case; occurrences may overlap.
qint32 CountTextOccurrences(const QString& text, const QString& find);

// "&", ">", "<" and the double quote as entities; the apostrophe stays.
QString EscapeXml(const QString& text);

// A carriage return put before every line feed that has none before it, so bare line feeds
// become CR LF pairs and CR LF pairs stay as they are (a text keeps its length at every
// round trip).
QString NormaliseLineBreaks(const QString& text);

// Every occurrence of `find` (case-sensitive) replaced; the replacement text is never searched
// again. An empty `find` leaves the text as it is.
QString ReplaceAll(const QString& text, const QString& find, const QString& replacement);

}  // namespace qx::main
