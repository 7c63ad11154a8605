#pragma once
// Single items of a connection string, found one keyword at a time the way the repository tools
// have always looked them up: the keyword (with its "=") is found anywhere in the text without
// regard to case, also where it is the tail of a longer keyword, but never inside a quoted
// value; an unquoted value runs to the next ";", a quoted one to the next `";` (or the next
// quote). There is no escape for a quote inside a value.
//
// Writing never lets a value add, change or hide another item: a value holding ";" or "=" is
// written in quotes, and a value that cannot be written so (it holds a quote that would end it
// early) is refused, the string left unchanged.
#include <QString>

#include <optional>

namespace qx::utils::adoitems {

// Where an item lies in a string (0-based positions).
struct ItemSpan {
  qsizetype keyStart = -1;    // first character of the keyword
  qsizetype valueStart = -1;  // first character of the value (after an opening quote)
  qsizetype valueEnd = -1;    // one past the value's last character (the closing quote, if any)
  bool quoted = false;
  bool terminated = true;  // false: a quoted value without its closing quote
};

// The keyword with "=" appended when it has none.
QString keywordOf(const QString& item);

// The span of the item, or nullopt when its keyword does not occur. Positions past 32767 are
// out of range (the tools always kept them in 16 bits): nullopt with *outOfRange set.
std::optional<ItemSpan> findItem(const QString& item, const QString& text, bool* outOfRange = nullptr);

// The value without its quotes; "" when absent or unterminated.
QString readItem(const QString& item, const QString& text);

// Sets the item's value in place, or appends the item (";" first unless the text is empty).
// An unterminated quoted value leaves the text unchanged (true). False, text unchanged, when
// the value cannot be written safely or a position is out of range.
bool writeItem(const QString& item, const QString& value, QString& text);

// Cuts the item out (through the ";" of an unquoted value, through the closing quote of a
// quoted one). True when the keyword was found.
bool removeItem(const QString& item, QString& text);

// The value as it must stand in an unquoted place: unchanged when it is safe there, in double
// quotes when it holds ";" or "="; nullopt when it can be written neither way.
std::optional<QString> safeValue(const QString& value);

}  // namespace qx::utils::adoitems
