/*
 * Decides once per process whether double-byte language handling is wanted, and supplies ASCII
 * lower-casing, bounded copies and conversions for UTF-8 byte texts. IsDBCSSupportOn runs
 * DetectDBCSLanguage over four language codes, falls back on a product setting and keeps the
 * answer in the shared library state. The copy functions do not consult that answer: they shorten
 * a text through Utf8CutLength alone.
 */
#include "native/settings/DbcsText.h"

#include "native/settings/LibraryState.h"
#include "native/settings/RegistryValues.h"

#include "platform/win/Profile.h"
#include "platform/win/Registry.h"

#include <cstring>

namespace qx::native {

using namespace qx::win;

namespace {

// UTF-8 continuation bytes have the bit pattern 10xxxxxx. The mask keeps the top two bits, so 0xA9
// gives 0x80 and matches, while the lead byte 0xC3 gives 0xC0 and does not.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool equalsIgnoringCase(const QByteArray& a, const QByteArray& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray productText(const char* valueName, const char* defaultValue) {
  return ReadRegistryText(HKEY_CURRENT_USER, QString::fromLatin1(kProductUserKey),
                          QString::fromLatin1(valueName), 9)
      .value_or(QByteArray(defaultValue));
}

}  // namespace

// Asks three sources in turn and stops at the first match. "DisableLanguageDetection" is read
// after the first two, so it suppresses only the test of the system's default language.
bool DetectDBCSLanguage(const QByteArray& code) {
  const QByteArray userDefault =
      ReadRegistryText(HKEY_USERS, QStringLiteral(".DEFAULT\\Control Panel\\International"),
                       QStringLiteral("sLanguage"), 9)
          .value_or(QByteArray());
  if (equalsIgnoringCase(userDefault, code)) return true;

  // Room for nine characters and the NUL; a longer profile value arrives cut and then matches no
  // three-letter code.
  char language[10] = {};
  GetPrivateProfileStringA("intl", "sLanguage", "", language, sizeof language, "win.ini");
  if (equalsIgnoringCase(QByteArray(language), code)) return true;

  if (equalsIgnoringCase(productText("DisableLanguageDetection", "N"), "Y")) return false;

  const auto systemDefault =
      ReadRegistryText(HKEY_LOCAL_MACHINE, QStringLiteral("SYSTEM\\CurrentControlSet\\Control\\Nls\\Language"),
                       QStringLiteral("Default"), 9);
  if (!systemDefault) return false;
  // Rows with fewer than four identifiers are padded with null pointers, which the loop below has
  // to skip. A code without a row, such as "ENU", falls through to false.
  static const struct {
    const char* code;
    const char* identifiers[4];
  } kLanguages[] = {{"JPN", {"0411"}},
                    {"KOR", {"0412"}},
                    {"CHT", {"0404"}},
                    {"CHS", {"0804", "1004", "0c04", "1404"}}};
  for (const auto& language : kLanguages) {
    if (!equalsIgnoringCase(code, language.code)) continue;
    for (const char* identifier : language.identifiers)
      if (identifier && equalsIgnoringCase(*systemDefault, identifier)) return true;
  }
  return false;
}

// The stored optional is filled once. "EnableDBCSSupport" is read when no language matched, so it
// can switch support on but cannot switch it off.
bool IsDBCSSupportOn() {
  std::optional<bool>& decision = libraryState().dbcsSupport;
  if (!decision) {
    bool on = false;
    // All four languages are asked, as each test may read the registry and the profile.
    for (const char* code : {"JPN", "KOR", "CHT", "CHS"})
      if (DetectDBCSLanguage(code)) on = true;
    if (!on) on = equalsIgnoringCase(productText("EnableDBCSSupport", "N"), "Y");
    decision = on;
  }
  return *decision;
}

bool IsLeadByte(unsigned char byte) { return byte >= 0xC0; }

bool EndsInLeadByte(const char* text, std::size_t n) {
  // A text that ends before n bytes is not cut at all. Past this test the first n bytes hold no
  // NUL, so in a NUL-terminated text reading text[n] reaches the terminator at the furthest.
  if (!text || n == 0 || ::strnlen(text, n) < n) return false;
  // The text goes on after n bytes: the cut splits a character when byte n continues one.
  return isContinuationByte(static_cast<unsigned char>(text[n]));
}

// text[n] is the first byte that would be dropped; while it continues a character the cut moves
// back. For the bytes 61 C3 A9 and n = 2, text[2] is a continuation byte and text[1] is not, so
// the result is 1.
std::size_t Utf8CutLength(const char* text, std::size_t length, std::size_t n) {
  if (n >= length) return length;
  std::size_t cut = n;
  while (cut > 0 && isContinuationByte(static_cast<unsigned char>(text[cut]))) --cut;
  return cut;
}

void LowerCaseDBCS(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = char(*p - 'A' + 'a');
}

QByteArray LowerCaseDBCS(QByteArray text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

void CopyTextDBCS(char* destination, const char* source, std::size_t n) {
  if (!destination || n == 0) return;
  if (!source) source = "";
  // Looking at n + 1 bytes is enough to tell a text that fits from one that is too long, without
  // scanning a long source to its end. A source of exactly n bytes is copied whole and leaves no
  // room for a NUL.
  const std::size_t length = ::strnlen(source, n + 1);
  const std::size_t copied = Utf8CutLength(source, length, n);
  std::memcpy(destination, source, copied);
  std::memset(destination + copied, 0, n - copied);
}

std::int32_t CopyToCallerBuffer(char* buffer, const char* text, std::int32_t size) {
  if (!buffer || size <= 0) return 0;
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  // The comparison is strict because the NUL needs a byte too. With size 3 the bytes 61 C3 A9 do
  // not fit: the cut is sought at 2, lands on 1, and the buffer becomes 61 00 00 with result 1.
  if (std::size_t(size) > length) {
    std::memcpy(buffer, text, length);
    std::memset(buffer + length, 0, std::size_t(size) - length);
    return std::int32_t(length);
  }
  const std::size_t copied = Utf8CutLength(text, length, std::size_t(size) - 1);
  std::memcpy(buffer, text, copied);
  std::memset(buffer + copied, 0, std::size_t(size) - copied);
  return std::int32_t(copied);
}

// The length is taken from the first NUL, so bytes after an embedded NUL are not copied.
std::int32_t CopyToCallerBuffer(char* buffer, const QByteArray& text, std::int32_t size) {
  return CopyToCallerBuffer(buffer, text.constData(), size);
}

QByteArray WideToAnsi(const QString& text) { return text.isEmpty() ? QByteArray("") : text.toUtf8(); }

QString AnsiToWide(const char* text) { return QString::fromUtf8(text ? text : ""); }

// An empty but non-null string gives 1 for its NUL, which sets it apart from a null one. A single
// "é" takes two bytes and gives 3.
std::int32_t AnsiSize(const QString& text) {
  if (text.isNull()) return 0;
  return std::int32_t(text.toUtf8().size() + 1);
}

}  // namespace qx::native
