#pragma once
// Text primitives of the native library for its 8-bit ("ANSI") texts, which are UTF-8 here:
// the once-per-process decision whether multibyte handling is asked for, lower-casing that
// leaves multibyte sequences intact, bounded copies that never cut a UTF-8 sequence, and the
// conversions between COM strings (QString) and the library's 8-bit texts.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qx::native {

// The multibyte decision, made on the first call from the language settings of the registry
// and "win.ini" and the switch "EnableDBCSSupport"; kept until the library unloads. The
// UTF-8 rules below apply whatever it says: a UTF-8 text is always multibyte.
bool IsDBCSSupportOn();

// True when the system's language is the one of `code` ("JPN", "KOR", "CHT", "CHS").
bool DetectDBCSLanguage(const QByteArray& code);

// True when the byte starts a multibyte sequence (a lead byte).
bool IsLeadByte(unsigned char byte);

// True when the first `n` bytes of `text` (stopping at its NUL) end inside a multibyte
// sequence, so that a cut after byte n would split a character.
bool EndsInLeadByte(const char* text, std::size_t n);

// The largest length <= n at which `text` (of `length` bytes) can be cut without splitting a
// UTF-8 sequence.
std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t n);

// Lower-cases the ASCII letters in place; bytes of multibyte sequences are left as they are.
void LowerCaseDBCS(char* text);
QByteArray LowerCaseDBCS(QByteArray text);

// Copies at most n bytes of `source` into `destination` like a counted string copy (the rest
// of the n bytes is filled with NULs), cutting before a sequence that would not fit whole.
// The destination is never written beyond n bytes.
void CopyTextDBCS(char* destination, const char* source, std::size_t n);

// Copies `text` into a caller's buffer of `size` bytes: with no buffer or size 0 nothing is
// copied and the result is 0; a text shorter than size is copied whole and its length is
// returned; otherwise the text is cut at a character boundary within size - 1 bytes and the
// number of bytes placed is returned. The rest of the buffer is filled with NULs.
std::int32_t CopyToCallerBuffer(char* buffer, const char* text, std::int32_t size);
std::int32_t CopyToCallerBuffer(char* buffer, const QByteArray& text, std::int32_t size);

// COM string to the library's 8-bit text ("" for a null or empty string), and back.
QByteArray WideToAnsi(const QString& text);
QString AnsiToWide(const char* text);
// Bytes of the 8-bit form of a COM string including its NUL; 0 for a null string.
std::int32_t AnsiSize(const QString& text);

}  // namespace qx::native
